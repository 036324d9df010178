// Ledger fixtures that take a snapshot in as the intake does: reconciled with the inventory, then committed.
import type { DocumentStore } from "../lib/ledger/document-store";
import { MemoryStore } from "../lib/ledger/memory-repository";
import { reconcileSnapshot } from "../lib/inventory/reconcile";
import { createRepository, emptyInventory } from "../lib/ledger/repository";
import type { InventorySnapshot, ItemObservation, LedgerDocument, ReconcileResult, RealmKey } from "../lib/ledger/types";
import { realmKey } from "../lib/ledger/types";
import { observation, sampleRealm, snapshot } from "./ledger-fixtures";

/** A repository over a fresh memory store (or the one given), with a first snapshot of the given items committed. */
export async function seededRepository(items: ItemObservation[] = [observation()], realm: RealmKey = sampleRealm(), store: DocumentStore = new MemoryStore()) {
  const repository = createRepository(store, realm);
  const first = snapshot({ id: "snap-1", realm, items });
  await repository.commitSnapshot(first, reconcileSnapshot(emptyInventory(realm), first));
  const ledger = await repository.readDocument();
  const revision = async () => (await store.load(realmKey(realm)))?.revision ?? 0;
  return { store, repository, ledger, items: ledger.inventory.items, revision };
}

/** The snapshot with its reconciling against the ledger's inventory: the two arguments of `commitSnapshot`. */
export function reconciled(ledger: Pick<LedgerDocument, "inventory">, taken: InventorySnapshot): [InventorySnapshot, ReconcileResult] {
  return [taken, reconcileSnapshot(ledger.inventory, taken)];
}
