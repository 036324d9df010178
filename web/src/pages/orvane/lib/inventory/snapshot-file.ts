import { nextTurn } from "@/lib/page-turns";
import { LOCAL_REALM_KEY } from "./local-realm";
import { reconcileSnapshot } from "./reconcile";
import type { OrvaneRepository } from "../ledger/repository";
import { parseSnapshotInTurns, SNAPSHOT_TOO_LARGE } from "./snapshot-import";
import type { RealmKey } from "../ledger/types";

/**
 * A file this large always exceeds the snapshot's character limit (UTF-8 takes at most three bytes
 * per UTF-16 code unit), so it is refused before it is read into memory.
 */
export const SNAPSHOT_FILE_BYTES_MAX = 30 * 1024 * 1024;

/**
 * Reads and validates a chosen snapshot file, with turns of the page between its items so that the
 * page keeps answering; a huge file is refused by its size alone.
 */
export async function readSnapshotFile(file: Pick<Blob, "size" | "text">) {
  if (file.size > SNAPSHOT_FILE_BYTES_MAX) throw new Error(SNAPSHOT_TOO_LARGE);
  return parseSnapshotInTurns(await file.text());
}

/**
 * Imports a snapshot file into the ledger of its own realm, marked as imported whatever the file says,
 * and answers that realm. Nothing is written unless the commit went through.
 */
export async function importSnapshotFile(file: Pick<Blob, "size" | "text">, open: (realm: RealmKey) => OrvaneRepository): Promise<RealmKey> {
  const parsed = await readSnapshotFile(file);
  const realm: RealmKey = { ...parsed.realm, origin: "import" };
  const snapshot = { ...parsed, realm };
  const repository = open(realm);
  const inventory = await repository.readInventory(realm);
  await nextTurn();
  const result = reconcileSnapshot(inventory, snapshot);
  await nextTurn();
  await repository.commitSnapshot(snapshot, result);
  return realm;
}

/** Remembers the local realm for the next start; a storage that refuses the write is left as it is. */
export function storeLocalRealm(realm: RealmKey, storage: Pick<Storage, "setItem"> | undefined = globalThis.localStorage): void {
  try {
    storage?.setItem(LOCAL_REALM_KEY, JSON.stringify(realm));
  } catch {
    // The realm still applies for this page's life; only the next start falls back to the demo realm.
  }
}
