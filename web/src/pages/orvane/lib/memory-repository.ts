import type { DocumentStore, StoredDocument } from "./repository";

export const STORAGE_CONFLICT = "Storage conflict: refresh and retry";

/** A volatile store for a page outside the host: copies in and out, nothing shared with callers, no checks. */
export class MemoryStore implements DocumentStore {
  private readonly entries = new Map<string, StoredDocument>();

  async load(key: string): Promise<StoredDocument | undefined> {
    const entry = this.entries.get(key);
    return entry === undefined ? undefined : structuredClone(entry);
  }

  async save(key: string, expected: number, document: unknown): Promise<number> {
    if ((this.entries.get(key)?.revision ?? 0) !== expected) throw new Error(STORAGE_CONFLICT);
    const revision = expected + 1;
    this.entries.set(key, { revision, document: structuredClone(document) });
    return revision;
  }
}

/** The one in-memory store of the page, shared by every repository opened outside the host. */
export const previewStore = new MemoryStore();
