import type { QueuedListing } from "./listing-queue";
import type { ManualListingProvider } from "./manual-listing-provider";
import type { OrvaneRepository } from "./repository";
import type { PriceProvider, RealmKey } from "./types";

/** What the application root reads of the live connection's published state. */
export interface LiveView {
  realm: RealmKey | null;
  busy: boolean;
  listingQueue: readonly QueuedListing[];
  listingQueueReadyAt: number;
  marketCooldownUntil: number;
  revision: number;
}

/** The live connection as the application root uses it. */
export interface LiveConnection {
  subscribe(listener: () => void): () => void;
  /** The same record until the next change. */
  getSnapshot(): LiveView;
  createPriceProvider(realm: RealmKey, repository: OrvaneRepository): PriceProvider;
  createListingProvider(realm: RealmKey, repository: OrvaneRepository): ManualListingProvider;
  signOut(): void;
}

/**
 * The live connection of the host build. The page carries no live services yet, so inside the host
 * it stays in local mode as well.
 */
export function createLiveConnection(): LiveConnection | null {
  return null;
}
