import { BUILD_SETTINGS } from "@/build-settings";
import { INVALID_MARKET_QUERY, NOT_DISPATCHED, REQUEST_ABORTED, RESPONSE_LIMIT_FAILURES } from "@/host/failure-texts";
import { orvaneHttpCancel, orvaneHttpRequest, orvaneOpenAuth, type HttpRequest } from "@/host/host-commands";
import { MarketSearchError } from "../market/market-search-error";
import { ListingNotSentError } from "../listings/listing-errors";
import type { ManualIntegration } from "./manual-integration";
import { createManualIntegration } from "./manual-integration";
import type { ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";
import { openOrvaneRepository } from "../ledger/native-repository";

/** Every market search and own-listings lookup starts with this. */
export const MARKET_QUERY_PREFIX = `https://${BUILD_SETTINGS.apiHost}/market/listing?`;

const ABORTED_BEFORE_DISPATCH = "Request aborted before dispatch";

const WRITE_METHODS = new Set(["POST", "DELETE"]);
const BEARER_PREFIX = "Bearer ";

function bearerOf(headers: HeadersInit | undefined): string | null {
  const authorization = new Headers(headers).get("authorization");
  return authorization?.startsWith(BEARER_PREFIX) ? authorization.slice(BEARER_PREFIX.length) : null;
}

function isMarketSearch(request: HttpRequest): boolean {
  return (
    request.method === "GET" &&
    request.url.startsWith(MARKET_QUERY_PREFIX) &&
    request.bearer !== null &&
    request.bearer.trim() !== "" &&
    request.body === null &&
    !new URLSearchParams(request.url.slice(MARKET_QUERY_PREFIX.length)).has("user_id")
  );
}

function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  return failure instanceof Error ? failure.message : "";
}

/** Sorts a host failure into the three kinds the callers tell apart. */
function hostFailure(request: HttpRequest, write: boolean, failure: unknown): unknown {
  const text = failureText(failure);
  // On a market search the response limits belong to that one search.
  if (isMarketSearch(request)) {
    if (text === INVALID_MARKET_QUERY) return new MarketSearchError("invalidMarketQuery");
    if (RESPONSE_LIMIT_FAILURES.has(text)) return new MarketSearchError("invalidResponse");
  }
  if (write && text.startsWith(NOT_DISPATCHED)) return new ListingNotSentError(text.slice(NOT_DISPATCHED.length));
  return failure;
}

/**
 * Sends one request through the host's gateway. It resolves for every HTTP status; it rejects with
 * `ListingNotSentError` for a write the host certainly did not send, with `MarketSearchError` for a
 * market search the host refused as a query or whose answer broke the response limits, with
 * "Request aborted" once the signal aborts (the host is then told to cancel), and otherwise with
 * the host's failure as it came.
 */
export function nativeManualFetch(url: string, init: ManualRequestInit = {}): Promise<ManualResponse> {
  const method = init.method ?? "GET";
  const write = WRITE_METHODS.has(method.toUpperCase());
  const signal = init.signal ?? undefined;
  if (signal?.aborted) {
    return Promise.reject(write ? new ListingNotSentError(ABORTED_BEFORE_DISPATCH) : new Error(REQUEST_ABORTED));
  }
  const request: HttpRequest = { id: crypto.randomUUID(), url, method, body: init.body ?? null, bearer: bearerOf(init.headers) };

  return new Promise<ManualResponse>((resolve, reject) => {
    let settled = false;
    const settle = (outcome: () => void) => {
      if (settled) return;
      settled = true;
      signal?.removeEventListener("abort", onAbort);
      outcome();
    };
    // An abort also drops an answer that has arrived but not been handed on yet.
    const onAbort = () => {
      settle(() => reject(new Error(REQUEST_ABORTED)));
      orvaneHttpCancel(request.id).catch(() => undefined);
    };
    signal?.addEventListener("abort", onAbort, { once: true });

    orvaneHttpRequest(request).then(
      (answer) => {
        const headers: [string, string][] = answer.retryAfter === null ? [] : [["Retry-After", answer.retryAfter]];
        settle(() => resolve(manualResponse(answer.status, headers, answer.body)));
      },
      (failure: unknown) => settle(() => reject(hostFailure(request, write, failure))),
    );
  });
}

/** The live connection over the host: its gateway, its sign-in page opener and its ledger store. */
export function createNativeManualIntegration(): ManualIntegration {
  return createManualIntegration({
    fetch: nativeManualFetch,
    open: (url) => orvaneOpenAuth(url).then(() => undefined),
    repository: openOrvaneRepository,
  });
}
