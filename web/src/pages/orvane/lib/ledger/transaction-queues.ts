import type { DocumentStore } from "./document-store";

/** The last transaction asked of a realm: the next one starts when it has ended, however it ended. */
export interface TransactionQueue {
  tail: Promise<unknown>;
}

const byStore = new WeakMap<DocumentStore, Map<string, TransactionQueue>>();

/**
 * The queue of a realm's transactions. Over a store only this page writes, the page's repositories
 * are one writer: they share one queue per realm, so that two of them never save over the same
 * revision (their transactions give the page turns, and would otherwise meet midway). Over any
 * other store each repository is a writer of its own.
 */
export function transactionQueue(store: DocumentStore, key: string): TransactionQueue {
  if (!store.soleWriter) return { tail: Promise.resolve() };
  let queues = byStore.get(store);
  if (queues === undefined) byStore.set(store, (queues = new Map()));
  let queue = queues.get(key);
  if (queue === undefined) queues.set(key, (queue = { tail: Promise.resolve() }));
  return queue;
}
