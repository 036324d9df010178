import type { OrvaneRepository } from "../ledger/repository";
import type { InventoryItem, InventoryState, PriceEstimate, PriceProvider } from "../ledger/types";
import { SAMPLE_PRICE_SOURCE } from "../ledger/types";

export const DEMO_REASON = "Demonstration data \u2014 not a market valuation";
const DEMO_CANCELLED = "Cancelled";

const DEMO_HIGH_FACTOR = 1.5;
const LOW_VALUE_BASE = "lbt";
const RARE_QUALITY = "rare";

function demoLow(item: InventoryItem | undefined): number {
  if (item?.baseCode === LOW_VALUE_BASE) return 0.03;
  if (item?.attributes.quality === RARE_QUALITY) return 0.25;
  return 0.12;
}

/** A fixed estimate from the item's base code and quality; plainly marked as demonstration data. */
function demoEstimate(item: InventoryItem | undefined, window: string, fetchedAt: number): PriceEstimate {
  const low = demoLow(item);
  const rare = item?.attributes.quality === RARE_QUALITY;
  return {
    status: "priced",
    low,
    high: low * DEMO_HIGH_FACTOR,
    currency: "HR",
    confidence: rare ? "review" : "sufficient",
    samples: rare ? 4 : 24,
    fetchedAt,
    source: SAMPLE_PRICE_SOURCE,
    window,
    reasons: [DEMO_REASON],
    comparableUrls: [],
  };
}

const itemsByInventory = new WeakMap<InventoryState, Map<string, InventoryItem>>();

/** The first item of each id; made once per inventory, which a check's settlements leave as it is. */
function itemsOf(inventory: InventoryState): Map<string, InventoryItem> {
  let items = itemsByInventory.get(inventory);
  if (items === undefined) {
    items = new Map();
    for (const item of inventory.items) if (!items.has(item.id)) items.set(item.id, item);
    itemsByInventory.set(inventory, items);
  }
  return items;
}

/** The local-mode provider: answers every request at once, never partially. */
export function createDemonstrationPriceProvider(repository: Pick<OrvaneRepository, "readDocument">): PriceProvider {
  return {
    async price(requests, signal) {
      const ledger = await repository.readDocument();
      if (signal.aborted) throw new Error(DEMO_CANCELLED);
      const results = new Map<string, PriceEstimate>();
      const items = itemsOf(ledger.inventory);
      for (const request of requests) {
        const item = items.get(request.itemId);
        results.set(request.jobId, demoEstimate(item, request.config.window, Date.now()));
      }
      return results;
    },
  };
}
