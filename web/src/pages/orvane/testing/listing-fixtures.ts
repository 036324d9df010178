/** Small valid records of the listing queue for its tests; each call gives a fresh copy. */
import type { Draft } from "../lib/ledger/types";
import type { QueuedListing } from "../lib/listings/listing-queue";
import { liveRealm } from "./ledger-fixtures";

export function queuedListing(overrides: Partial<QueuedListing> = {}): Draft<QueuedListing> {
  return {
    id: "entry-1",
    realm: liveRealm(),
    input: { itemId: "item-1", revision: 1, amount: 5, currency: "HR", note: "" },
    itemName: "Harlequin Crest",
    location: "Shared Stash 1",
    quantity: 1,
    state: "queued",
    queuedAt: 2000,
    ...(overrides as Partial<Draft<QueuedListing>>),
  };
}
