import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MarketSearchError } from "./market-search-error";
import { CACHE_MS, createMarketPriceProvider, INVALID_RESPONSE, MARKET_CHECK_CANCELLED, WRONG_MARKET_REALM, type MarketSearch } from "./market-provider";
import { TOO_MANY_SEARCHES } from "./search-limit";
import { job, sampleRealm } from "../../testing/ledger-fixtures";
import { listingRow, MARKET_NOW, marketConfig, marketPage, uniqueObservation } from "../../testing/market-fixtures";
import { seededRepository } from "../../testing/seeded-repository";
import type { InventoryItem, PriceRequest } from "../ledger/types";
import { PartialPriceError } from "../ledger/types";

const realm = sampleRealm();
let now = MARKET_NOW;

beforeEach(() => {
  now = MARKET_NOW;
  vi.useFakeTimers({ now: MARKET_NOW, toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
});

/** A ledger with one unique per name, a queued market job for each, and a spy search answering one page per name. */
async function setup(names: string[], answer?: (item: InventoryItem, signal: AbortSignal) => Promise<unknown>) {
  const observations = names.map((name, index) => uniqueObservation({ hash: `h${index}`, name }));
  const seeded = await seededRepository(observations, realm);
  const requests: PriceRequest[] = seeded.items.map((stored, index) => ({
    ...job().request,
    jobId: `j${index}`,
    itemId: stored.id,
    config: marketConfig(),
  }));
  await seeded.repository.enqueue(requests);
  const search = vi.fn<MarketSearch>((item, _realm, signal) =>
    answer ? answer(item, signal) : Promise.resolve(marketPage([listingRow(`${item.name}-1`, "2 hr", { name: item.name })])),
  );
  const provider = createMarketPriceProvider({ repository: seeded.repository, search, clock: () => now });
  const price = (picked = requests, signal = new AbortController().signal) => provider.price(picked, signal);
  return { ...seeded, requests, search, price };
}

async function rejection(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => expect.unreachable("the call resolved"),
    (failure: unknown) => failure,
  );
}

describe("the market price provider", () => {
  it("sends one search for two items of one search and estimates both from it", async () => {
    const { price, search } = await setup(["Harlequin Crest", "Harlequin Crest"]);
    const results = await price();
    expect(search).toHaveBeenCalledTimes(1);
    const [first, second] = [results.get("j0")!, results.get("j1")!];
    expect(first.fetchedAt).toBe(MARKET_NOW);
    expect(second.fetchedAt).toBe(first.fetchedAt);
    expect(second.market!.queryUrl).toBe(first.market!.queryUrl);
  });

  it("refuses a sixth distinct search before reading anything", async () => {
    const { price, search } = await setup(["A", "B", "C", "D", "E", "F"]);
    await expect(price()).rejects.toThrow(TOO_MANY_SEARCHES);
    expect(search).not.toHaveBeenCalled();
  });

  it("reuses a page for ten minutes of its clock, and not a page from the clock's future", async () => {
    const { price, search } = await setup(["Harlequin Crest"]);
    await price();
    now = MARKET_NOW + CACHE_MS - 1;
    expect((await price()).get("j0")!.fetchedAt).toBe(MARKET_NOW);
    expect(search).toHaveBeenCalledTimes(1);
    now = MARKET_NOW + CACHE_MS;
    expect((await price()).get("j0")!.fetchedAt).toBe(MARKET_NOW + CACHE_MS);
    expect(search).toHaveBeenCalledTimes(2);
    now = MARKET_NOW;
    await price();
    expect(search).toHaveBeenCalledTimes(3);
  });

  it("keeps 20 pages and drops the one written first", async () => {
    const names = Array.from({ length: 21 }, (_, index) => `Item ${String(index).padStart(2, "0")}`);
    const { price, search, requests } = await setup(names);
    for (const request of requests) await price([request]);
    expect(search).toHaveBeenCalledTimes(21);
    await price([requests[20]!]);
    await price([requests[1]!]);
    expect(search).toHaveBeenCalledTimes(21);
    await price([requests[0]!]);
    expect(search).toHaveBeenCalledTimes(22);
  });

  it("fails every job of a search whose answer is no page, and caches nothing of it", async () => {
    const { price, search } = await setup(["Harlequin Crest", "Harlequin Crest"], async () => ({ total: 1, data: [] }));
    const failure = await rejection(price());
    expect(failure).toBeInstanceOf(PartialPriceError);
    expect(failure).toMatchObject({
      failure: undefined,
      skippedJobIds: [],
      jobFailures: new Map([
        ["j0", INVALID_RESPONSE],
        ["j1", INVALID_RESPONSE],
      ]),
    });
    await rejection(price());
    expect(search).toHaveBeenCalledTimes(2);
  });

  it("fails only the job whose estimate breaks the saved limits, and caches the page for the other", async () => {
    const observations = [
      uniqueObservation({ hash: "long", raw: { modifiers: [{ name: "item_allskills", values: [2], label: "x".repeat(1001) }] } }),
      uniqueObservation({ hash: "fine" }),
    ];
    const seeded = await seededRepository(observations, realm);
    const requests = seeded.items.map((stored, index) => ({ ...job().request, jobId: `j${index}`, itemId: stored.id, config: marketConfig() }));
    await seeded.repository.enqueue(requests);
    const search = vi.fn<MarketSearch>(async () => marketPage([listingRow("a", "2 hr")]));
    const provider = createMarketPriceProvider({ repository: seeded.repository, search, clock: () => now });
    const failure = (await rejection(provider.price(requests, new AbortController().signal))) as PartialPriceError;
    expect([...failure.results.keys()]).toEqual(["j1"]);
    expect(failure.jobFailures).toEqual(new Map([["j0", INVALID_RESPONSE]]));
    await provider.price([requests[1]!], new AbortController().signal);
    expect(search).toHaveBeenCalledTimes(1);
  });

  it("fails a search's jobs with its market search error and goes on with the next search", async () => {
    const { price } = await setup(["Bad", "Good"], async (item) => {
      if (item.name === "Bad") throw new MarketSearchError("invalidMarketQuery");
      return marketPage([listingRow("g", "2 hr", { name: "Good" })]);
    });
    const failure = (await rejection(price())) as PartialPriceError;
    expect(failure.message).toBe("invalidMarketQuery");
    expect(failure.jobFailures).toEqual(new Map([["j0", "invalidMarketQuery"]]));
    expect([...failure.results.keys()]).toEqual(["j1"]);
  });

  it("fails a request whose affix search does not fit the item, alone", async () => {
    const { price, requests, repository } = await setup(["Harlequin Crest"]);
    const unfit = { ...requests[0]!, jobId: "unfit", config: marketConfig({ affixSearch: { version: 1, keys: [] } }) };
    await repository.enqueue([unfit]);
    const failure = (await rejection(price([unfit, requests[0]!]))) as PartialPriceError;
    expect(failure.jobFailures).toEqual(new Map([["unfit", "Affix searches are available for rare and crafted items"]]));
    expect([...failure.results.keys()]).toEqual(["j0"]);
  });

  it("stops at a failure of another kind: earlier estimates kept, later searches skipped", async () => {
    const { price } = await setup(["A", "B", "C"], async (item) => {
      if (item.name === "B") throw new Error("cooldown");
      return marketPage([listingRow(`${item.name}-1`, "2 hr", { name: item.name })]);
    });
    const failure = (await rejection(price())) as PartialPriceError;
    expect(failure.message).toBe("cooldown");
    expect([...failure.results.keys()]).toEqual(["j0"]);
    expect(failure.skippedJobIds).toEqual(["j2"]);
    expect(failure.jobFailures.size).toBe(0);
  });

  it("drops everything when the check is aborted during a later search", async () => {
    const controller = new AbortController();
    const { price } = await setup(["A", "B"], async (item) => {
      if (item.name === "B") {
        controller.abort();
        throw new Error("aborted");
      }
      return marketPage([]);
    });
    await expect(price(undefined, controller.signal)).rejects.toThrow(MARKET_CHECK_CANCELLED);
  });

  it("neither estimates nor fails a job cancelled while its page is read, even when the read fails", async () => {
    for (const outcome of ["page", "search error"] as const) {
      const seeded = await setup(["Harlequin Crest", "Harlequin Crest"], async () => {
        await seeded.repository.cancel(["j0"]);
        if (outcome === "search error") throw new MarketSearchError("invalidResponse");
        return marketPage([listingRow("a", "2 hr")]);
      });
      const answer = await seeded.price().then(
        (results) => ({ results, failures: new Map<string, string>() }),
        (failure: PartialPriceError) => ({ results: failure.results, failures: failure.jobFailures }),
      );
      expect(answer.results.has("j0")).toBe(false);
      expect(answer.failures.has("j0")).toBe(false);
      expect(answer.results.has("j1") || answer.failures.has("j1")).toBe(true);
    }
  });

  it("refuses a request of another realm than the ledger's", async () => {
    const { price, requests } = await setup(["Harlequin Crest"]);
    await expect(price([{ ...requests[0]!, realm: { ...realm, hardcore: true } }])).rejects.toThrow(WRONG_MARKET_REALM);
  });

  it("passes over a job whose item revision or configuration changed", async () => {
    const { price, requests, search } = await setup(["Harlequin Crest"]);
    expect((await price([{ ...requests[0]!, revision: 2 }])).size).toBe(0);
    expect((await price([{ ...requests[0]!, config: marketConfig({ window: "active-non-ladder" }) }])).size).toBe(0);
    expect(search).not.toHaveBeenCalled();
  });

  it("ends the whole call with the season error of a realm no longer current", async () => {
    const { price } = await setup(["Harlequin Crest"]);
    vi.setSystemTime(Date.parse("2026-05-01T00:00:00.000Z"));
    await expect(price()).rejects.toThrow("Only current-season market checks are available");
  });
});
