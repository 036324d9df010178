import { z } from "zod";
import type { ListingQueue, ManualListingResult, QueuedListing } from "../listings/listing-queue";
import { createListingQueue } from "../listings/listing-queue";
import type { ManualListingActionResult } from "../listings/listing-actions";
import type { ManualFetch, ManualRequestInit, ManualResponse } from "./manual-response";
import { manualResponse } from "./manual-response";
import { parseOutsideJson } from "../ledger/records/outside-json";
import type { OrvaneRepository } from "../ledger/repository";
import type { RealmKey } from "../ledger/types";

/** The connection's failure codes; views show them under `manual.errors`. */
export type ManualError =
  | "requestFailed"
  | "invalidResponse"
  | "sessionExpired"
  | "refused"
  | "notReady"
  | "signInExpired"
  | "cooldown"
  | "budget"
  | "chooseAccount"
  | "browserFailed"
  | "notFound";

/** A failure of the connection itself; its message is its code. */
export class Failure extends Error {
  readonly code: ManualError;

  constructor(code: ManualError) {
    super(code);
    this.name = "Failure";
    this.code = code;
  }
}

/** Codes that end the sign-in when they are reported. */
const SIGN_OUT_CODES: ReadonlySet<ManualError> = new Set(["sessionExpired", "refused", "signInExpired"]);

type ManualPhase = "signed-out" | "waiting" | "connected";
export type ManualLane = "auth" | "stash" | "market" | "listing";

export interface ManualView {
  phase: ManualPhase;
  busy: boolean;
  error: ManualError | null;
  username: string;
  accounts: string[];
  realm: RealmKey | null;
  authUrl: string | null;
  requests: Record<ManualLane, number>;
  cooldownUntil: number;
  marketCooldownUntil: number;
  listingCooldownUntil: number;
  listingQueue: QueuedListing[];
  listingQueueReadyAt: number;
  revision: number;
}

export interface ManualDependencies {
  fetch: ManualFetch;
  /** Asks the system browser to open a page; fails when the page was not handed over. */
  open: (url: string) => Promise<void>;
  repository: (realm: RealmKey) => OrvaneRepository;
  clock?: () => number;
}

/** The connection's private state, shared by the operations built on the core. */
interface ManualState {
  generation: number;
  active: AbortController | null;
  /** Held here only: never stored, logged or published. */
  token: string | null;
  expiresAt: number;
  ownerId: string;
  pending: { state: string; expiresAt: number } | null;
  authBlockedUntil: number;
  lastStart: number;
  lastCompletion: number;
  authAttempts: number[];
  stashAttempts: number[];
  marketAttempts: number[];
  listingAttempts: number[];
  refreshFlight: Promise<unknown> | null;
  posting: boolean;
  listingReceipts: Map<string, ManualListingResult>;
  listingActionReceipts: Map<string, ManualListingActionResult>;
}

export const HOUR_MS = 3_600_000;
export const ROUTINE_COOLDOWN_MS = 30_000;
/** The back-off when a service asks for one without a readable delay. */
const UNREADABLE_RETRY_MS = 60_000;
const REQUEST_TIMEOUT_MS = 30_000;
/** Bodies longer than this many UTF-16 code units are refused before any parsing. */
export const MAX_BODY_LENGTH = 10 * 1024 * 1024;
const LANE_BUDGET = 20;
const AUTH_BUDGET = 60;
const RETRY_AFTER_SECONDS = /^\d+(\.\d+)?$/;
export const CONNECTION_CHANGED = "The sign-in session or realm changed. Review this item again to queue it.";

export const INITIAL_VIEW: ManualView = {
  phase: "signed-out",
  busy: false,
  error: null,
  username: "",
  accounts: [],
  realm: null,
  authUrl: null,
  requests: { auth: 0, stash: 0, market: 0, listing: 0 },
  cooldownUntil: 0,
  marketCooldownUntil: 0,
  listingCooldownUntil: 0,
  listingQueue: [],
  listingQueueReadyAt: 0,
  revision: 0,
};

/** What the operations of the connection build on. */
export interface ManualCore {
  readonly state: ManualState;
  readonly deps: ManualDependencies;
  readonly queue: ListingQueue;
  now(): number;
  view(): ManualView;
  subscribe(listener: () => void): () => void;
  update(patch: Partial<ManualView>): void;
  invalidate(): void;
  begin(): { version: number; signal: AbortSignal };
  current(version: number, signal: AbortSignal): boolean;
  finish(version: number): void;
  fail(error: unknown, version: number): void;
  budget(attempts: number[], cooldownEnd: number): void;
  laneReadyAt(attempts: readonly number[], cooldownEnd: number): number;
  listingReadyAt(): number;
  request(url: string, init: ManualRequestInit, lane: ManualLane, signal: AbortSignal): Promise<ManualResponse>;
  /** `request` for a read: a failure of the transport or the host is the code it is reported as, `requestFailed`. */
  read(url: string, init: ManualRequestInit, lane: ManualLane, signal: AbortSignal): Promise<ManualResponse>;
  json(response: ManualResponse): Promise<unknown>;
}

/** The delay a Retry-After value asks for, in ms; NaN when it cannot be read. */
function retryAfterDelay(value: string | null, now: number): number {
  if (value === null) return Number.NaN;
  if (RETRY_AFTER_SECONDS.test(value)) return Number(value) * 1000;
  return Date.parse(value) - now;
}

function dropExpired(attempts: number[], now: number): void {
  while (attempts.length > 0 && attempts[0]! <= now - HOUR_MS) attempts.shift();
}

function errorCode(error: unknown): ManualError {
  if (error instanceof Failure) return error.code;
  return error instanceof z.ZodError ? "invalidResponse" : "requestFailed";
}

export function createManualCore(deps: ManualDependencies): ManualCore {
  const now = deps.clock ?? Date.now;
  const state: ManualState = {
    generation: 0,
    active: null,
    token: null,
    expiresAt: 0,
    ownerId: "",
    pending: null,
    authBlockedUntil: 0,
    lastStart: Number.NEGATIVE_INFINITY,
    lastCompletion: Number.NEGATIVE_INFINITY,
    authAttempts: [],
    stashAttempts: [],
    marketAttempts: [],
    listingAttempts: [],
    refreshFlight: null,
    posting: false,
    listingReceipts: new Map(),
    listingActionReceipts: new Map(),
  };
  let view = INITIAL_VIEW;
  const listeners = new Set<() => void>();

  const update = (patch: Partial<ManualView>) => {
    view = { ...view, ...patch };
    for (const listener of listeners) listener();
    if (!("listingQueue" in patch)) queue.wake();
  };

  const invalidate = () => {
    state.generation += 1;
    const active = state.active;
    state.active = null;
    active?.abort();
    state.refreshFlight = null;
    queue.cancelPending(CONNECTION_CHANGED);
  };

  const fail = (error: unknown, version: number) => {
    if (version !== state.generation) return;
    const code = errorCode(error);
    if (!SIGN_OUT_CODES.has(code)) return update({ error: code });
    invalidate();
    state.token = null;
    state.pending = null;
    state.ownerId = "";
    update({ phase: "signed-out", realm: null, accounts: [], username: "", authUrl: null, busy: state.posting, error: code });
  };

  const budget = (attempts: number[], cooldownEnd: number) => {
    const at = now();
    if (at < cooldownEnd) throw new Failure("cooldown");
    dropExpired(attempts, at);
    if (attempts.length >= LANE_BUDGET) throw new Failure("budget");
  };

  const laneReadyAt = (attempts: readonly number[], cooldownEnd: number) => {
    const at = now();
    const recent = attempts.filter((time) => time > at - HOUR_MS);
    if (recent.length < LANE_BUDGET) return cooldownEnd;
    return Math.max(cooldownEnd, recent[recent.length - LANE_BUDGET]! + HOUR_MS);
  };

  // A listing creation reads the stash, looks up the user's listings and writes: it needs all three lanes.
  const listingReadyAt = () =>
    Math.max(
      now(),
      laneReadyAt(state.stashAttempts, view.cooldownUntil),
      laneReadyAt(state.marketAttempts, view.marketCooldownUntil),
      laneReadyAt(state.listingAttempts, view.listingCooldownUntil),
    );

  const queue = createListingQueue({
    clock: now,
    readiness: () => {
      if (state.token === null || view.phase !== "connected" || view.realm === null) throw new Failure("chooseAccount");
      if (now() >= state.expiresAt) {
        fail(new Failure("sessionExpired"), state.generation);
        throw new Failure("sessionExpired");
      }
      return { busy: view.busy, readyAt: listingReadyAt(), checkAt: state.expiresAt };
    },
    onChange: (entries, readyAt) => update({ listingQueue: entries, listingQueueReadyAt: readyAt }),
  });

  /** Tests the lane, records the attempt and counts the request; throws before anything is counted. */
  const admit = (lane: ManualLane) => {
    const at = now();
    const patch: Partial<ManualView> = {};
    if (lane === "auth") {
      if (at < state.authBlockedUntil) throw new Failure("cooldown");
      dropExpired(state.authAttempts, at);
      if (state.authAttempts.length >= AUTH_BUDGET) throw new Failure("budget");
      state.authAttempts.push(at);
    } else if (lane === "market") {
      dropExpired(state.marketAttempts, at);
      if (state.marketAttempts.length >= LANE_BUDGET) throw new Failure("budget");
      state.marketAttempts.push(at);
    } else if (lane === "listing") {
      budget(state.listingAttempts, view.listingCooldownUntil);
      state.listingAttempts.push(at);
      patch.listingCooldownUntil = at + ROUTINE_COOLDOWN_MS;
    }
    update({ ...patch, requests: { ...view.requests, [lane]: view.requests[lane] + 1 } });
  };

  const backOff = (lane: ManualLane, retryAfter: string | null) => {
    const at = now();
    const delay = retryAfterDelay(retryAfter, at);
    const until = at + (Number.isFinite(delay) ? Math.max(ROUTINE_COOLDOWN_MS, delay) : UNREADABLE_RETRY_MS);
    if (lane === "auth") state.authBlockedUntil = until;
    else if (lane === "market") update({ marketCooldownUntil: until });
    else if (lane === "listing") update({ listingCooldownUntil: until });
    else update({ cooldownUntil: until });
  };

  const readResponse = async (response: ManualResponse, lane: ManualLane): Promise<ManualResponse> => {
    const { status } = response;
    const retryAfter = response.headers.get("retry-after");
    const serviceBackOff = lane !== "auth" && retryAfter !== null && !response.ok && status !== 401 && status !== 403;
    if (status === 429 || serviceBackOff) {
      backOff(lane, retryAfter);
      if (lane !== "listing") throw new Failure("cooldown");
      return manualResponse(status, response.headers, null);
    }
    // The listing services classify a write's error answer by its status alone.
    if (lane === "listing" && !response.ok) return manualResponse(status, response.headers, null);
    if (status === 401) throw new Failure("sessionExpired");
    if (status === 403) throw new Failure("refused");
    const body = await response.text();
    if (body.length > MAX_BODY_LENGTH) throw new Failure("invalidResponse");
    return manualResponse(status, response.headers, body);
  };

  const request = (url: string, init: ManualRequestInit, lane: ManualLane, signal: AbortSignal) => {
    if (signal.aborted) return Promise.reject(new Failure("requestFailed"));
    try {
      admit(lane);
    } catch (error) {
      return Promise.reject(error);
    }
    const own = new AbortController();
    return new Promise<ManualResponse>((resolve, reject) => {
      let settled = false;
      const settle = (outcome: () => void) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        signal.removeEventListener("abort", giveUp);
        outcome();
      };
      const giveUp = () => {
        own.abort();
        settle(() => reject(new Failure("requestFailed")));
      };
      const timer = setTimeout(giveUp, REQUEST_TIMEOUT_MS);
      signal.addEventListener("abort", giveUp, { once: true });
      deps
        .fetch(url, { ...init, signal: own.signal })
        .then((response) => readResponse(response, lane))
        .then(
          (response) => settle(() => resolve(response)),
          (error: unknown) => settle(() => reject(error)),
        );
    });
  };

  // A queue entry keeps the message its send failed with, and the views show it: the host's own texts
  // ("Manual request failed", its response limits, a refusal before sending) would reach the user as they came.
  const read = (url: string, init: ManualRequestInit, lane: ManualLane, signal: AbortSignal) =>
    request(url, init, lane, signal).catch((error: unknown) => {
      throw error instanceof Failure ? error : new Failure("requestFailed");
    });

  const json = async (response: ManualResponse): Promise<unknown> => {
    if (!response.ok) throw new Failure(response.status === 404 ? "notFound" : "requestFailed");
    const body = await response.text();
    if (body.length > MAX_BODY_LENGTH) throw new Failure("invalidResponse");
    try {
      return parseOutsideJson(body);
    } catch {
      throw new Failure("invalidResponse");
    }
  };

  return {
    state,
    deps,
    queue,
    now,
    view: () => view,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    update,
    invalidate,
    begin: () => {
      const controller = new AbortController();
      state.active = controller;
      update({ busy: true, error: null });
      return { version: state.generation, signal: controller.signal };
    },
    current: (version, signal) => version === state.generation && !signal.aborted,
    finish: (version) => {
      if (version !== state.generation) return;
      state.active = null;
      update({ busy: false });
    },
    fail,
    budget,
    laneReadyAt,
    listingReadyAt,
    request,
    read,
    json,
  };
}
