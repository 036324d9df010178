import { orvaneLoad, type HostStoredDocument } from "@/host/host-commands";

type LoadAnswer = Promise<HostStoredDocument | null>;

/** A load asked for before the page needed it, and the key it is for. */
let ahead: { key: string; answer: LoadAnswer } | undefined;

/**
 * Asks the host for the ledger under key now, while the page is still starting, for the store's
 * first load to take: its answer is then on its way while the page's script runs and first renders.
 */
export function loadAhead(key: string): void {
  const answer = orvaneLoad(key);
  // A failure reaches the load that takes the answer; one that no load takes is dropped.
  answer.catch(() => undefined);
  ahead = { key, answer };
}

/**
 * The answer asked for ahead, for the store's first load if that load is for its key. Whatever the
 * key, the first load ends it, as a save does: an answer from before a save is not the document.
 */
export function takeLoadAhead(key: string): LoadAnswer | undefined {
  const taken = ahead;
  ahead = undefined;
  return taken?.key === key ? taken.answer : undefined;
}

export function dropLoadAhead(): void {
  ahead = undefined;
}
