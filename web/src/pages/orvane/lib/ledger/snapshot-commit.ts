import type { WorkingLedger } from "./records/document-check";
import { checkSnapshot, trustRecord } from "./records/document-check";
import { isActiveJob } from "./job-records";
import { copySharingFrozen } from "./json-copy";
import { retainSnapshots, shedAbsentRows, snapshotPins } from "./ledger-compaction";
import { PROVISIONAL_ID_PREFIX } from "./item-identity";
import type { RepositoryContext } from "./repository-context";
import type { InventorySnapshot, ReconcileResult } from "./types";
import { realmKey } from "./types";

/** Snapshots older than this before the newest commit are dropped unless unresolved work cites them. */
export const SNAPSHOT_RETENTION_MS = 30 * 86_400_000;

/** The mutation of a snapshot commit: checks, then the new inventory, history, stale jobs and retention. */
export function commitSnapshot(ledger: WorkingLedger, context: RepositoryContext, input: InventorySnapshot, result: ReconcileResult): void {
  // Stored as checked here: the document's check does not check it again.
  const snapshot = trustRecord(checkSnapshot(input), "snapshots");
  if (realmKey(snapshot.realm) !== context.key || realmKey(result.state.realm) !== context.key) throw new Error("Wrong realm");
  if (ledger.snapshots.some((stored) => stored.id === snapshot.id)) return;
  if (result.basedOnSnapshotId !== ledger.inventory.snapshotId) throw new Error("Inventory changed: reconcile again");
  if (snapshot.observedAt < ledger.inventory.observedAt) throw new Error("Snapshot is older than current inventory");
  if (result.state.snapshotId !== snapshot.id) throw new Error("Snapshot result mismatch");

  const ids = new Map<string, string>();
  const inventory = copySharingFrozen(result.state);
  inventory.items = inventory.items.map((item) => {
    if (!item.id.startsWith(PROVISIONAL_ID_PREFIX)) return item;
    const id = crypto.randomUUID();
    ids.set(item.id, id);
    return { ...item, id };
  });
  ledger.inventory = inventory;
  for (const event of result.events) ledger.history.push({ ...event, itemId: ids.get(event.itemId) ?? event.itemId });

  const items = new Map<string, (typeof inventory.items)[number]>();
  for (const item of inventory.items) if (!items.has(item.id)) items.set(item.id, item);
  for (const job of ledger.jobs) {
    if (!isActiveJob(job)) continue;
    const item = items.get(job.request.itemId);
    if (!item || item.revision !== job.request.revision || item.status !== "present") job.state = "stale";
  }
  ledger.snapshots.push(snapshot);

  retainSnapshots(ledger, snapshotPins(ledger), snapshot.observedAt - SNAPSHOT_RETENTION_MS);
  shedAbsentRows(ledger);
}
