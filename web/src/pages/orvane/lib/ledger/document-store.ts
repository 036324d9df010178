/** What a store's load answers for a key that holds a document: not yet validated. */
export interface StoredDocument {
  revision: number;
  document: unknown;
}

/** A revisioned key-value store of JSON documents with compare-and-swap saves. */
export interface DocumentStore {
  load(key: string): Promise<StoredDocument | undefined>;
  save(key: string, expected: number, document: unknown): Promise<number>;
  /**
   * Nothing but this page's repositories writes the store, so a document they loaded or saved
   * stays the stored one until one of their loads or saves fails, and need not be loaded again.
   */
  readonly soleWriter?: boolean;
  /** Told of each loaded document and its revision once it is validated and frozen: the next save starts from it. */
  loaded?(document: unknown, revision: number): void;
}
