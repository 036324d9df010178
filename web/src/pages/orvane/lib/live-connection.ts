import type { OrvaneRepository } from "./repository";
import type { ListingAction, ListingIntent, ListingSaleUndo, PriceProvider, RealmKey } from "./types";

/** A listing the user asked for: the item revision, the ask and a note. */
export interface ListingInput {
  itemId: string;
  revision: number;
  amount: number;
  currency: "HR" | "WSS";
  note: string;
}

export type ManualListingResult = ListingIntent & { unsaved?: boolean };
export type ManualListingActionResult = ListingAction & { unsaved?: boolean };

/** One entry of the live connection's paced listing queue. */
export interface QueuedListing {
  id: string;
  realm: RealmKey;
  input: ListingInput;
  itemName: string;
  location: string;
  quantity: number;
  state: "queued" | "submitting" | "confirmed" | "uncertain" | "failed" | "cancelled";
  queuedAt: number;
  result?: ManualListingResult;
  error?: string;
}

/** The listing provider of one account view: every listing operation the views may ask for. */
export interface ManualListingProvider {
  enqueue(input: ListingInput): Promise<QueuedListing>;
  cancelQueued(id: string): void;
  dismissQueued(id: string): void;
  manage(attemptId: string, kind: "delete" | "sold"): Promise<ManualListingActionResult>;
  checkAction(actionId: string): Promise<ManualListingActionResult>;
  getActionReceipt(actionId: string): ManualListingActionResult | undefined;
  undoSold(actionId: string): Promise<ListingSaleUndo>;
  saveActionReceipt(actionId: string): Promise<ManualListingActionResult>;
  create(input: ListingInput): Promise<ManualListingResult>;
  check(attemptId: string): Promise<ManualListingResult>;
  getReceipt(attemptId: string): ManualListingResult | undefined;
  saveReceipt(attemptId: string): Promise<ManualListingResult>;
}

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
