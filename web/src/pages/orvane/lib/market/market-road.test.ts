import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MarketSearchError } from "./market-search-error";
import { createValuationWorker } from "../valuation/job-runner";
import { createMarketPriceProvider, type MarketSearch } from "./market-provider";
import { prepareMarketEstimate } from "./prepare-market-estimate";
import { createRepository } from "../ledger/repository";
import { currentEstimate } from "../ledger/saved-estimates";
import { job, sampleRealm } from "../../testing/ledger-fixtures";
import { listingRow, MARKET_NOW, marketConfig, marketPage, uniqueObservation } from "../../testing/market-fixtures";
import { seededRepository } from "../../testing/seeded-repository";

const realm = sampleRealm();

beforeEach(() => {
  vi.useFakeTimers({ now: MARKET_NOW, toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
});

async function pricedRealm(search: MarketSearch) {
  const seeded = await seededRepository(
    [uniqueObservation({ hash: "crest" }), uniqueObservation({ hash: "shako-2" }), uniqueObservation({ hash: "gloves", name: "Magefist", baseCode: "lgl" })],
    realm,
  );
  const requests = seeded.items.map((stored, index) => ({ ...job().request, jobId: `j${index}`, itemId: stored.id, config: marketConfig() }));
  await seeded.repository.enqueue(requests);
  const worker = createValuationWorker({ repository: seeded.repository, provider: createMarketPriceProvider({ repository: seeded.repository, search }) });
  return { ...seeded, worker };
}

describe("a market price check through the job runner", () => {
  it("ends with saved estimates that reload from the ledger", async () => {
    const search = vi.fn<MarketSearch>(async (item) =>
      marketPage([
        listingRow(`${item.name}-a`, "2 hr", { name: item.name, base_code: item.baseCode }),
        listingRow(`${item.name}-b`, "4 hr", { name: item.name, base_code: item.baseCode }),
      ]),
    );
    const { store, worker } = await pricedRealm(search);
    await worker.wake(realm);
    expect(search).toHaveBeenCalledTimes(2);

    const reloaded = await createRepository(store, realm).readDocument();
    expect(reloaded.jobs.map((saved) => [saved.id, saved.state])).toEqual([
      ["j0", "succeeded"],
      ["j1", "succeeded"],
      ["j2", "succeeded"],
    ]);
    for (const stored of reloaded.inventory.items) {
      const estimate = currentEstimate(reloaded, stored)!;
      expect(estimate).toMatchObject({ status: "priced", low: 2, high: 4, confidence: "review", source: "zarn-market-v1" });
      expect(estimate.market!.valuation).toMatchObject({ version: 2, method: "exact" });
      expect(prepareMarketEstimate(estimate, stored)).toBe(estimate);
    }
  });

  it("leaves a job cancelled during a failing read cancelled", async () => {
    let cancel: () => Promise<void> = async () => undefined;
    const search = vi.fn<MarketSearch>(async (item) => {
      if (item.name === "Harlequin Crest") {
        await cancel();
        throw new MarketSearchError("invalidResponse");
      }
      return marketPage([listingRow("m", "2 hr", { name: item.name, base_code: item.baseCode })]);
    });
    const { repository, worker } = await pricedRealm(search);
    cancel = () => repository.cancel(["j0"]);
    await worker.wake(realm);
    const states = (await repository.readDocument()).jobs.map((saved) => [saved.id, saved.state, saved.error]);
    expect(states).toEqual([
      ["j0", "cancelled", undefined],
      ["j1", "failed", "invalidResponse"],
      ["j2", "succeeded", undefined],
    ]);
  });
});
