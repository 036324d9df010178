import type { InventoryItem, LedgerDocument, PriceEstimate } from "./types";

/** A saved estimate younger than this is reused instead of a new check and counts as current. */
export const ESTIMATE_TTL_MS = 600_000;

export function isFresh(estimate: PriceEstimate, now: number): boolean {
  return estimate.fetchedAt <= now && now - estimate.fetchedAt < ESTIMATE_TTL_MS;
}

/** The newest saved estimate of the item revision, whatever its source, status or age. */
export function latestEstimate(ledger: Pick<LedgerDocument, "valuations">, item: Pick<InventoryItem, "id" | "revision">): PriceEstimate | undefined {
  return ledger.valuations.findLast((entry) => entry.itemId === item.id && entry.revision === item.revision)?.estimate;
}

/** The latest estimate while it is fresh and the document still holds that revision as present. */
export function currentEstimate(
  ledger: Pick<LedgerDocument, "valuations" | "inventory">,
  item: Pick<InventoryItem, "id" | "revision">,
): PriceEstimate | undefined {
  const present = ledger.inventory.items.some(
    (candidate) => candidate.id === item.id && candidate.revision === item.revision && candidate.status === "present",
  );
  if (!present) return undefined;
  const latest = latestEstimate(ledger, item);
  return latest && isFresh(latest, Date.now()) ? latest : undefined;
}
