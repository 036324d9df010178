import { SAMPLE_SNAPSHOTS } from "../../fixtures/session";
import { ESTIMATE_TTL_MS, isFresh } from "../ledger/saved-estimates";
import { evaluateThreshold } from "../valuation/thresholds";
import { ledgerIndex, savedEstimateOf } from "./inventory-filters";
import type { AlertRecord, InventoryEvent, InventoryItem, LedgerDocument } from "../ledger/types";

/** The longest delay a browser timer keeps; a longer one fires at once. */
export const MAX_TIMER_DELAY_MS = 2_147_483_647;

/** The items the workspace tracks: every item that is not absent. */
export function trackedItems(ledger: LedgerDocument | undefined): InventoryItem[] {
  return ledger?.inventory.items.filter((item) => item.status !== "absent") ?? [];
}

/** Per document, a first match by key: the lists of one document are looked up, never searched per entry. */
function firstBy<T>(cache: WeakMap<LedgerDocument, Map<string, T>>, ledger: LedgerDocument, entries: () => Iterable<[string, T]>): Map<string, T> {
  let found = cache.get(ledger);
  if (found === undefined) {
    found = new Map();
    for (const [key, entry] of entries()) if (!found.has(key)) found.set(key, entry);
    cache.set(ledger, found);
  }
  return found;
}

const itemsById = new WeakMap<LedgerDocument, Map<string, InventoryItem>>();
const valuationsByJob = new WeakMap<LedgerDocument, Map<string, LedgerDocument["valuations"][number]>>();
const presentByRevision = new WeakMap<LedgerDocument, Map<string, InventoryItem>>();

/** The ledger's first item with this id, whatever its status. */
export function itemWithId(ledger: LedgerDocument, id: string): InventoryItem | undefined {
  return firstBy(itemsById, ledger, () => ledger.inventory.items.map((item) => [item.id, item])).get(id);
}

/** The ledger's first valuation saved by this job. */
export function valuationOfJob(ledger: LedgerDocument, jobId: string): LedgerDocument["valuations"][number] | undefined {
  return firstBy(valuationsByJob, ledger, () => ledger.valuations.map((valuation) => [valuation.jobId, valuation])).get(jobId);
}

/** The ledger's item with this id and revision while it is present; looked up, not searched, per document. */
export function presentRevision(ledger: LedgerDocument, item: Pick<InventoryItem, "id" | "revision">): InventoryItem | undefined {
  const present = firstBy(presentByRevision, ledger, () =>
    ledger.inventory.items.filter((candidate) => candidate.status === "present").map((candidate) => [`${candidate.id}\u0000${candidate.revision}`, candidate]),
  );
  return present.get(`${item.id}\u0000${item.revision}`);
}

/** 1 + the index of the last built-in sample the ledger has seen, 0 before the first. */
export function nextSampleIndex(ledger: LedgerDocument | undefined): number {
  if (!ledger) return 0;
  const seen = new Set([...ledger.snapshots.map((snapshot) => snapshot.id), ledger.inventory.snapshotId]);
  let next = 0;
  SAMPLE_SNAPSHOTS.forEach((sample, index) => {
    if (seen.has((sample as { id: string }).id)) next = index + 1;
  });
  return next;
}

export interface SurfacedAlert {
  item: InventoryItem;
  alert: AlertRecord;
}

/**
 * The alerts worth showing: of the current item revision, raised under the current threshold, whose
 * estimate is still current and above it. One per item, in the order of its first such alert, with its last.
 */
export function surfacedAlerts(ledger: LedgerDocument | undefined): SurfacedAlert[] {
  if (!ledger) return [];
  const index = ledgerIndex(ledger);
  const now = Date.now();
  const byItem = new Map<string, SurfacedAlert>();
  for (const alert of ledger.alerts) {
    const item = presentRevision(ledger, { id: alert.itemId, revision: alert.revision });
    if (!item || alert.threshold.version !== ledger.threshold.version) continue;
    // The item's current estimate: its latest one while fresh.
    const estimate = savedEstimateOf(index, item);
    if (!estimate || !isFresh(estimate, now) || evaluateThreshold(estimate, ledger.threshold) !== "alert") continue;
    byItem.set(item.id, { item, alert });
  }
  return [...byItem.values()];
}

export interface WorkspaceMetrics {
  trackedItems: number;
  firstSeen: number;
  priceChecks: number;
  thresholdAlerts: number;
}

export function workspaceMetrics(ledger: LedgerDocument | undefined, alerts: readonly SurfacedAlert[]): WorkspaceMetrics {
  const items = trackedItems(ledger);
  const ids = new Set(items.map((item) => item.id));
  const firstSeen = new Set(ledger?.history.filter((event) => event.type === "new" && ids.has(event.itemId)).map((event) => event.itemId));
  return { trackedItems: items.length, firstSeen: firstSeen.size, priceChecks: ledger?.jobs.length ?? 0, thresholdAlerts: alerts.length };
}

/**
 * How long until the next saved estimate stops being current, plus 1 ms; undefined when none is
 * current. Kept within the timer limit, so an estimate dated far ahead cannot make the timer spin.
 */
export function nextExpiryDelay(ledger: Pick<LedgerDocument, "valuations"> | undefined, now: number): number | undefined {
  let earliest = Infinity;
  for (const { estimate } of ledger?.valuations ?? []) {
    const expiry = estimate.fetchedAt + ESTIMATE_TTL_MS;
    if (expiry > now && expiry < earliest) earliest = expiry;
  }
  return earliest === Infinity ? undefined : Math.min(earliest + 1 - now, MAX_TIMER_DELAY_MS);
}

/** The selection without items that are no longer present; the same list when nothing is dropped. */
export function keepPresent(selection: readonly string[], ledger: LedgerDocument): readonly string[] {
  const present = new Set(ledger.inventory.items.filter((item) => item.status === "present").map((item) => item.id));
  const kept = selection.filter((id) => present.has(id));
  return kept.length === selection.length ? selection : kept;
}

export function toggleId(selection: readonly string[], id: string): readonly string[] {
  return selection.includes(id) ? selection.filter((other) => other !== id) : [...selection, id];
}

/**
 * A currency quantity in the web view's default locale (none given), always with digit grouping: a
 * locale whose own numbers have none, such as the POSIX one, still groups by thousands.
 */
export function groupedQuantity(quantity: number, locales?: Intl.LocalesArgument): string {
  return new Intl.NumberFormat(locales, { useGrouping: "always" }).format(quantity);
}

/** History events, newest first. */
export function newestFirst(history: readonly InventoryEvent[]): InventoryEvent[] {
  return [...history].reverse();
}
