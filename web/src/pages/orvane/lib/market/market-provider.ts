// The price provider over pages of market listings.
import { z } from "zod";
import { supportsAffixSearch } from "../rolls/affix-search";
import { estimateMarketPrice } from "./market-estimate";
import { pageSchema, type MarketPage } from "./market-page";
import { marketSearchUrl, validateAffixSearch } from "./market-prices";
import { MarketSearchError } from "./market-search-error";
import { MAX_SEARCHES_PER_CHECK, TOO_MANY_SEARCHES } from "./search-limit";
import { isActiveJob } from "../ledger/job-records";
import type { OrvaneRepository } from "../ledger/repository";
import type { AffixSearch, InventoryItem, PriceEstimate, PriceProvider, PriceRequest, RealmKey } from "../ledger/types";
import { PartialPriceError, realmKey } from "../ledger/types";

export const CACHE_MS = 10 * 60_000;
const CACHE_PAGES_MAX = 20;

export const MARKET_CHECK_CANCELLED = "Market check cancelled";
export const WRONG_MARKET_REALM = "Wrong market realm";
const REQUEST_FAILED = "requestFailed";
export const INVALID_RESPONSE = "invalidResponse";

/** One page as read, and when. @public */
export interface MarketRead {
  payload: MarketPage;
  at: number;
}

/**
 * Reads one market search page for the URL `marketSearchUrl` gives. Rejects with a `MarketSearchError`
 * for a failure of this search alone, with any other error when the whole batch must stop.
 */
export type MarketSearch = (item: InventoryItem, realm: RealmKey, signal: AbortSignal, affixSearch?: AffixSearch) => Promise<unknown>;

export interface MarketPriceProviderParts {
  repository: Pick<OrvaneRepository, "readDocument">;
  search: MarketSearch;
  clock?: () => number;
}

interface Entry {
  request: PriceRequest;
  profile: AffixSearch | undefined;
}

const affixText = (search: AffixSearch | undefined) => (search === undefined ? undefined : JSON.stringify([search.version, search.keys]));

function sameRequest(saved: PriceRequest, request: PriceRequest): boolean {
  return (
    saved.itemId === request.itemId &&
    saved.revision === request.revision &&
    realmKey(saved.realm) === realmKey(request.realm) &&
    saved.config.source === request.config.source &&
    saved.config.window === request.config.window &&
    affixText(saved.config.affixSearch) === affixText(request.config.affixSearch)
  );
}

export function createMarketPriceProvider({ repository, search, clock = Date.now }: MarketPriceProviderParts): PriceProvider {
  const cache = new Map<string, MarketRead>();

  /** The item to price while the job is still wanted unchanged; nothing otherwise. */
  async function resolve(request: PriceRequest): Promise<InventoryItem | undefined> {
    const ledger = await repository.readDocument();
    if (realmKey(ledger.realm) !== realmKey(request.realm)) throw new Error(WRONG_MARKET_REALM);
    const job = ledger.jobs.find((candidate) => candidate.id === request.jobId);
    if (job === undefined || !isActiveJob(job) || !sameRequest(job.request, request)) return undefined;
    return ledger.inventory.items.find(
      (candidate) => candidate.id === request.itemId && candidate.revision === request.revision && candidate.status === "present",
    );
  }

  /** The group's page from the cache while it is fresh, else from the market; a string is the group's failure. */
  async function readPage(key: string, item: InventoryItem, entry: Entry, signal: AbortSignal): Promise<MarketRead | string> {
    const cached = cache.get(key);
    const now = clock();
    if (cached !== undefined && cached.at <= now && now - cached.at < CACHE_MS) return cached;
    let payload: unknown;
    try {
      payload = await search(item, entry.request.realm, signal, entry.profile);
    } catch (failure) {
      abortCheck(signal);
      if (failure instanceof MarketSearchError) return failure.message;
      throw failure;
    }
    abortCheck(signal);
    const page = pageSchema.safeParse(payload);
    return page.success ? { payload: page.data, at: clock() } : INVALID_RESPONSE;
  }

  function remember(key: string, read: MarketRead) {
    if (cache.get(key) === read) return;
    cache.set(key, read);
    if (cache.size > CACHE_PAGES_MAX) cache.delete(cache.keys().next().value!);
  }

  async function prepare(requests: readonly PriceRequest[], signal: AbortSignal, failures: Map<string, string>) {
    const groups = new Map<string, Entry[]>();
    for (const request of requests) {
      const item = await resolve(request);
      abortCheck(signal);
      if (item === undefined) continue;
      try {
        const { affixSearch } = request.config;
        const profile = affixSearch !== undefined || supportsAffixSearch(item) ? validateAffixSearch(item, affixSearch) : undefined;
        const key = `${realmKey(request.realm)}|${profile === undefined ? "undefined" : JSON.stringify(profile)}|${marketSearchUrl(item, request.realm, profile)}`;
        const group = groups.get(key);
        if (group === undefined) groups.set(key, [{ request, profile }]);
        else group.push({ request, profile });
      } catch (failure) {
        if (!(failure instanceof MarketSearchError)) throw failure;
        failures.set(request.jobId, failure.message);
      }
    }
    return groups;
  }

  /** Prices one group's jobs from one page; a failure of the whole search goes to the jobs still wanted. */
  async function priceGroup(key: string, entries: readonly Entry[], signal: AbortSignal, results: Map<string, PriceEstimate>, failures: Map<string, string>) {
    let read: MarketRead | undefined;
    for (const [index, entry] of entries.entries()) {
      abortCheck(signal);
      let item = await resolve(entry.request);
      abortCheck(signal);
      if (item === undefined) continue;
      if (read === undefined) {
        const outcome = await readPage(key, item, entry, signal);
        abortCheck(signal);
        if (typeof outcome === "string") {
          // Jobs cancelled, changed or made stale meanwhile keep their own state.
          for (const wanted of entries.slice(index)) {
            const still = await resolve(wanted.request);
            abortCheck(signal);
            if (still !== undefined) failures.set(wanted.request.jobId, outcome);
          }
          return;
        }
        read = outcome;
        item = await resolve(entry.request);
        abortCheck(signal);
        if (item === undefined) continue;
      }
      try {
        results.set(entry.request.jobId, estimateMarketPrice(item, entry.request.realm, read.payload, read.at, entry.profile));
      } catch (failure) {
        if (failure instanceof z.ZodError) failures.set(entry.request.jobId, INVALID_RESPONSE);
        else if (failure instanceof MarketSearchError) failures.set(entry.request.jobId, failure.message);
        else throw failure;
        continue;
      }
      remember(key, read);
    }
  }

  return {
    async price(requests, signal) {
      abortCheck(signal);
      const failures = new Map<string, string>();
      const results = new Map<string, PriceEstimate>();
      const groups = [...(await prepare(requests, signal, failures))];
      if (groups.length > MAX_SEARCHES_PER_CHECK) throw new Error(TOO_MANY_SEARCHES);
      for (const [index, [key, entries]] of groups.entries()) {
        try {
          await priceGroup(key, entries, signal, results, failures);
        } catch (failure) {
          abortCheck(signal);
          const skipped = groups.slice(index + 1).flatMap(([, later]) => later.map((entry) => entry.request.jobId));
          const cause = failure === undefined || failure === null || failure === "" ? new Error(REQUEST_FAILED) : failure;
          throw new PartialPriceError(results, cause, skipped, failures);
        }
      }
      if (failures.size > 0) throw new PartialPriceError(results, undefined, [], failures);
      return results;
    },
  };
}

function abortCheck(signal: AbortSignal) {
  if (signal.aborted) throw new Error(MARKET_CHECK_CANCELLED);
}
