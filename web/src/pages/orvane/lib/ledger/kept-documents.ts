import type { DocumentStore } from "./document-store";
import type { LedgerDocument } from "./types";

/** A validated, frozen document and the stored revision it is. */
export interface KeptDocument {
  ledger: LedgerDocument;
  revision: number;
}

const byStore = new WeakMap<DocumentStore, Map<string, KeptDocument>>();

/**
 * The documents last loaded or saved through a store, by key, shared by every repository over that
 * store, so that what one of them saved is what the others find.
 */
export function keptDocuments(store: DocumentStore): Map<string, KeptDocument> {
  let kept = byStore.get(store);
  if (kept === undefined) byStore.set(store, (kept = new Map()));
  return kept;
}
