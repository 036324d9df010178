import type { DocumentStore, StoredDocument } from "./document-store";
import { objectsFrozen } from "./frozen-document";
import { jsonCopy } from "./json-copy";
import { STORAGE_CONFLICT } from "@/host/failure-texts";

interface Entry {
  revision: number;
  /**
   * The document as JSON text, so nothing a caller holds is ever shared with the store; or, when it
   * is a trusted ledger whose objects are frozen and which the repository never changes, the document itself.
   */
  text?: string;
  frozen?: unknown;
}

/** A volatile store for a page outside the host: copies in and out, nothing shared with callers, no checks. */
export class MemoryStore implements DocumentStore {
  private readonly entries = new Map<string, Entry>();

  async load(key: string): Promise<StoredDocument | undefined> {
    const entry = this.entries.get(key);
    return entry === undefined ? undefined : loadedCopy(entry);
  }

  async save(key: string, expected: number, document: unknown): Promise<number> {
    if ((this.entries.get(key)?.revision ?? 0) !== expected) throw new Error(STORAGE_CONFLICT);
    const revision = expected + 1;
    this.entries.set(key, objectsFrozen(document) ? { revision, frozen: document } : { revision, text: JSON.stringify(document) });
    return revision;
  }
}

/** The copy is made when the document is first read, so a caller that needs only the revision pays nothing. */
function loadedCopy({ revision, text, frozen }: Entry): StoredDocument {
  let copy: { document: unknown } | undefined;
  return {
    revision,
    get document() {
      copy ??= { document: text === undefined ? jsonCopy(frozen) : JSON.parse(text) };
      return copy.document;
    },
  };
}

/** The one in-memory store of the page, shared by every repository opened outside the host. */
export const previewStore = new MemoryStore();
