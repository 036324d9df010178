/** What a store's load answers for a key that holds a document: not yet validated. */
export interface StoredDocument {
  revision: number;
  document: unknown;
}

/** A revisioned key-value store of JSON documents with compare-and-swap saves. */
export interface DocumentStore {
  load(key: string): Promise<StoredDocument | undefined>;
  save(key: string, expected: number, document: unknown): Promise<number>;
}
