import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BUILD_SETTINGS } from "@/build-settings";
import { MarketSearchError } from "../market/market-search-error";
import { ListingNotSentError } from "../listings/listing-errors";
import type { HttpRequest, NativeResponse } from "@/host/host-commands";
import { createNativeManualIntegration, MARKET_QUERY_PREFIX, nativeManualFetch } from "./native-manual";
import { eventually } from "../../testing/eventually";

interface Call {
  command: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

const calls: Call[] = [];

vi.mock("@/host/host", () => ({
  invoke: (command: string, args: Record<string, unknown>) => new Promise((resolve, reject) => calls.push({ command, args, resolve, reject })),
}));

const requests = () => calls.filter((c) => c.command === "orvane_http_request").map((c) => c.args.request as HttpRequest);
const firstRequest = () => requests()[0]!;
const cancels = () => calls.filter((c) => c.command === "orvane_http_cancel").map((c) => c.args.id);
const lastRequest = () => calls.filter((c) => c.command === "orvane_http_request").at(-1)!;

async function answered<T>(promise: Promise<T>, answer: NativeResponse): Promise<T> {
  await Promise.resolve();
  lastRequest().resolve(answer);
  return promise;
}

async function refused(promise: Promise<unknown>, failure: unknown) {
  await Promise.resolve();
  lastRequest().reject(failure);
  return promise.then(
    () => {
      throw new Error("resolved");
    },
    (error: unknown) => error,
  );
}

const SEARCH = `${MARKET_QUERY_PREFIX}type=ring&is_ladder=true`;
const LOOKUP = `${MARKET_QUERY_PREFIX}user_id=u1&item.hash[$in][0]=h`;
const CREATE = `https://${BUILD_SETTINGS.apiHost}/market/listing`;
const AUTH = { Authorization: "Bearer tok" };

beforeEach(() => {
  calls.length = 0;
});
afterEach(() => vi.useRealTimers());

describe("the request record", () => {
  it.each([
    ["no init", undefined, { method: "GET", body: null, bearer: null }],
    ["a bearer", { headers: AUTH }, { method: "GET", body: null, bearer: "tok" }],
    ["a lower-case header name", { headers: { authorization: "Bearer tok" } }, { method: "GET", body: null, bearer: "tok" }],
    ["a lower-case scheme word", { headers: { Authorization: "bearer tok" } }, { method: "GET", body: null, bearer: null }],
    ["the bare word", { headers: { Authorization: "Bearer" } }, { method: "GET", body: null, bearer: null }],
    ["another scheme", { headers: { Authorization: "Basic abc" } }, { method: "GET", body: null, bearer: null }],
    [
      "a body with its own content type",
      { method: "POST", body: '{"a":1}', headers: { "Content-Type": "text/plain", "X-Extra": "1" } },
      { method: "POST", body: '{"a":1}', bearer: null },
    ],
    ["a method as written", { method: "delete" }, { method: "delete", body: null, bearer: null }],
  ])("with %s", async (_name, init, expected) => {
    const response = nativeManualFetch("https://example.test/a?b=1", init);
    await answered(response, { status: 200, body: "", retryAfter: null });
    expect(requests()).toEqual([{ id: expect.any(String), url: "https://example.test/a?b=1", ...expected }]);
    expect(Object.keys(firstRequest())).toEqual(["id", "url", "method", "body", "bearer"]);
  });

  it("draws a fresh id for every call", async () => {
    for (let i = 0; i < 2; i += 1) await answered(nativeManualFetch(SEARCH), { status: 200, body: "", retryAfter: null });
    expect(new Set(requests().map((r) => r.id)).size).toBe(2);
  });
});

describe("the response", () => {
  it.each([
    [200, "[1]", null, "[1]", true, null],
    [299, "x", "", "x", true, ""],
    [404, "", "120", "", false, "120"],
    [204, "ignored", null, "", true, null],
    [205, "ignored", null, "", true, null],
    [304, "ignored", " 5\t", "", false, "5"],
    [103, "", null, "", false, null],
    [999, "", null, "", false, null],
  ])("status %i with body %j and Retry-After %j", async (status, body, retryAfter, text, ok, header) => {
    const response = await answered(nativeManualFetch(SEARCH, { headers: AUTH }), { status, body, retryAfter });
    expect(response.status).toBe(status);
    expect(response.ok).toBe(ok);
    await expect(response.text()).resolves.toBe(text);
    expect(response.headers.get("retry-after")).toBe(header);
    expect([...response.headers.keys()]).toEqual(header === null ? [] : ["retry-after"]);
  });
});

describe("host failures", () => {
  it.each([
    ["a market search refused as a query", SEARCH, undefined, "NOT_DISPATCHED:INVALID_MARKET_QUERY", new MarketSearchError("invalidMarketQuery")],
    ["a market search too large", SEARCH, undefined, "Response too large", new MarketSearchError("invalidResponse")],
    ["a market search badly encoded", SEARCH, undefined, "Invalid response encoding", new MarketSearchError("invalidResponse")],
    ["a market search refused as busy", SEARCH, undefined, "NOT_DISPATCHED:Manual request already running", "NOT_DISPATCHED:Manual request already running"],
    ["a market search aborted", SEARCH, undefined, "Request aborted", "Request aborted"],
    ["an own-listings lookup refused as a query", LOOKUP, undefined, "NOT_DISPATCHED:INVALID_MARKET_QUERY", "NOT_DISPATCHED:INVALID_MARKET_QUERY"],
    ["an own-listings lookup too large", LOOKUP, undefined, "Response too large", "Response too large"],
    ["a search written get", SEARCH, "get", "NOT_DISPATCHED:INVALID_MARKET_QUERY", "NOT_DISPATCHED:INVALID_MARKET_QUERY"],
    ["a read refused by the allow-list", CREATE + "/abc", "GET", "NOT_DISPATCHED:Unsupported manual request", "NOT_DISPATCHED:Unsupported manual request"],
    ["a write refused by the allow-list", CREATE, "POST", "NOT_DISPATCHED:Unsupported manual request", new ListingNotSentError("Unsupported manual request")],
    [
      "a write refused as busy",
      CREATE + "/abc",
      "DELETE",
      "NOT_DISPATCHED:Manual request already running",
      new ListingNotSentError("Manual request already running"),
    ],
    ["a write written post", CREATE, "post", "NOT_DISPATCHED:Orvane window required", new ListingNotSentError("Orvane window required")],
    ["a write refused as a market query", CREATE, "POST", "NOT_DISPATCHED:INVALID_MARKET_QUERY", new ListingNotSentError("INVALID_MARKET_QUERY")],
    ["a write that failed after sending", CREATE, "POST", "Manual request failed", "Manual request failed"],
    ["a write aborted at the host", CREATE, "POST", "Request aborted", "Request aborted"],
  ])("%s", async (_name, url, method, failure, expected) => {
    const error = await refused(nativeManualFetch(url, { method, headers: AUTH, body: method === "POST" ? "{}" : undefined }), failure);
    expect(error).toEqual(expected);
    if (expected instanceof Error) expect(error).toBeInstanceOf(expected.constructor);
  });

  it("tells a market search only with a non-blank bearer and no body", async () => {
    for (const init of [{}, { headers: { Authorization: "Bearer  " } }, { headers: AUTH, body: "" }]) {
      const error = await refused(nativeManualFetch(SEARCH, init), "NOT_DISPATCHED:INVALID_MARKET_QUERY");
      expect(error).toBe("NOT_DISPATCHED:INVALID_MARKET_QUERY");
    }
  });

  it("reads an error object's message and passes any other value on unchanged", async () => {
    const write = () => nativeManualFetch(CREATE, { method: "POST", body: "{}", headers: AUTH });
    expect(await refused(write(), new Error("NOT_DISPATCHED:Manual request failed"))).toEqual(new ListingNotSentError("Manual request failed"));
    const odd = { reason: "NOT_DISPATCHED:x" };
    expect(await refused(write(), odd)).toBe(odd);
    expect(await refused(nativeManualFetch(SEARCH, { headers: AUTH }), 42)).toBe(42);
  });
});

describe("aborts", () => {
  it.each([
    ["POST", new ListingNotSentError("Request aborted before dispatch")],
    ["delete", new ListingNotSentError("Request aborted before dispatch")],
    ["GET", new Error("Request aborted")],
  ])("an abort before the call sends nothing (%s)", async (method, expected) => {
    const controller = new AbortController();
    controller.abort();
    const error = await nativeManualFetch(CREATE, { method, signal: controller.signal }).catch((e: unknown) => e);
    expect(error).toEqual(expected);
    expect(error).toBeInstanceOf(expected.constructor);
    expect(calls).toEqual([]);
  });

  it.each(["GET", "POST"])("an abort while waiting cancels at the host and fails at once (%s)", async (method) => {
    const controller = new AbortController();
    const call = nativeManualFetch(CREATE, { method, signal: controller.signal });
    await Promise.resolve();
    controller.abort();
    const error = await call.catch((e: unknown) => e);
    expect(error).toEqual(new Error("Request aborted"));
    expect(error).not.toBeInstanceOf(ListingNotSentError);
    expect(cancels()).toEqual([firstRequest().id]);
    // Whatever the host answers later changes nothing.
    lastRequest().resolve({ status: 201, body: "{}", retryAfter: null });
    lastRequest().reject("NOT_DISPATCHED:Request aborted");
  });

  it("drops an answer that arrived before an abort that came first in line", async () => {
    const controller = new AbortController();
    const call = nativeManualFetch(SEARCH, { signal: controller.signal, headers: AUTH });
    await Promise.resolve();
    lastRequest().resolve({ status: 200, body: "[]", retryAfter: null });
    controller.abort();
    await expect(call).rejects.toEqual(new Error("Request aborted"));
    expect(cancels()).toHaveLength(1);
  });

  it("a time-out signal cancels the request at the host", async () => {
    vi.useFakeTimers();
    const timeout = new AbortController();
    setTimeout(() => timeout.abort(), 30_000);
    const call = nativeManualFetch(SEARCH, { signal: timeout.signal, headers: AUTH }).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(29_999);
    expect(cancels()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await call).toEqual(new Error("Request aborted"));
    expect(cancels()).toEqual([firstRequest().id]);
  });

  it("ignores a cancel that fails and leaves the signal without a listener once settled", async () => {
    const controller = new AbortController();
    const remove = vi.spyOn(controller.signal, "removeEventListener");
    const done = await answered(nativeManualFetch(SEARCH, { signal: controller.signal, headers: AUTH }), { status: 200, body: "", retryAfter: null });
    expect(done.status).toBe(200);
    expect(remove).toHaveBeenCalledWith("abort", expect.any(Function));
    controller.abort();
    expect(cancels()).toEqual([]);

    const second = new AbortController();
    const call = nativeManualFetch(SEARCH, { signal: second.signal, headers: AUTH });
    await Promise.resolve();
    second.abort();
    calls.find((c) => c.command === "orvane_http_cancel")!.reject("Orvane window required");
    await expect(call).rejects.toEqual(new Error("Request aborted"));
  });
});

describe("the live connection over the host", () => {
  it("sends through the gateway and opens the sign-in page through the host's opener", async () => {
    const connection = createNativeManualIntegration();
    const signIn = connection.signIn();
    await eventually(() => expect(requests()).toHaveLength(1));
    expect(firstRequest()).toMatchObject({ url: `https://${BUILD_SETTINGS.companionHost}/api/auth/oauth/start`, method: "POST", bearer: null });
    const page = `https://${BUILD_SETTINGS.siteDomain}/login`;
    lastRequest().resolve({ status: 200, body: JSON.stringify({ authUrl: page, state: "s" }), retryAfter: null });
    await eventually(() => expect(calls.at(-1)?.command).toBe("orvane_open_auth"));
    expect(calls.at(-1)!.args).toEqual({ url: page });
    calls.at(-1)!.reject("Could not open sign-in page");
    await signIn;
    expect(connection.getSnapshot()).toMatchObject({ phase: "waiting", authUrl: page, error: "browserFailed" });
  });
});
