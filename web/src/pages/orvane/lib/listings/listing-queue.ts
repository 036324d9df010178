import type { ListingInput } from "./listing-input";
import type { ListingIntent, RealmKey } from "../ledger/types";
import { realmKey } from "../ledger/types";

/** The largest delay the page's timers take (2^31 − 1 ms); a later wake time is reached in steps. */
export const TIMER_DELAY_MAX = 2_147_483_647;
const QUEUE_RETRIES_MAX = 3;

export const DUPLICATE_ENTRY_MESSAGE = "This item is already queued or submitting";
export const RETRIES_EXHAUSTED_MESSAGE = "Listing rate limit persisted after three retries. Review the item before trying again.";
const DELAY_MESSAGE = "Listing is waiting for the request rate limit";

/** A listing attempt as a send or a later check reports it; `unsaved` when it lives only in memory. */
export type ManualListingResult = ListingIntent & { unsaved?: boolean };

type QueuedListingState = "queued" | "submitting" | "confirmed" | "uncertain" | "failed" | "cancelled";

export interface QueuedListing {
  id: string;
  realm: RealmKey;
  input: ListingInput;
  itemName: string;
  location: string;
  quantity: number;
  state: QueuedListingState;
  queuedAt: number;
  result?: ManualListingResult;
  error?: string;
}

/** A send's proof that nothing was written, and the earliest time to try again. */
export class ListingQueueDelay extends Error {
  readonly until: number;

  constructor(until: number) {
    super(DELAY_MESSAGE);
    this.name = "ListingQueueDelay";
    this.until = until;
  }
}

export interface ListingReadiness {
  busy: boolean;
  readyAt: number;
  checkAt?: number;
}

export interface ListingQueueOptions {
  clock?: () => number;
  readiness: () => ListingReadiness;
  onChange: (entries: QueuedListing[], readyAt: number) => void;
}

type ListingMetadata = Pick<QueuedListing, "realm" | "input" | "itemName" | "location" | "quantity">;
export type ListingSend = () => Promise<ManualListingResult>;

export interface ListingQueue {
  add(metadata: ListingMetadata, send: ListingSend): QueuedListing;
  cancel(id: string): void;
  cancelPending(reason: string): void;
  dismiss(id: string): void;
  recordResult(result: ManualListingResult): void;
  wake(): void;
}

interface QueueEntry {
  value: QueuedListing;
  send?: ListingSend;
  retries: number;
  retryAt: number;
  cancelledBecause?: string;
}

const isActive = (entry: QueueEntry) => entry.value.state === "queued" || entry.value.state === "submitting";

/** The message of a failure, or the text form of a thrown value that is not an error. */
function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Holds listings in memory and sends them one at a time, each only when its owner's lanes allow it. */
export function createListingQueue({ clock = Date.now, readiness, onChange }: ListingQueueOptions): ListingQueue {
  const entries: QueueEntry[] = [];
  let running: QueueEntry | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let readyAt = 0;

  const emit = () =>
    onChange(
      entries.map((entry) => structuredClone(entry.value)),
      readyAt,
    );

  function disarm() {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  }

  /** Passes may nest through the owner's callbacks; the one timer is always the latest pass's. */
  function arm(delay: number) {
    disarm();
    timer = setTimeout(() => {
      timer = undefined;
      schedule(true);
    }, delay);
  }

  function finish(entry: QueueEntry, state: QueuedListingState, error?: string) {
    entry.value.state = state;
    if (error === undefined) delete entry.value.error;
    else entry.value.error = error;
    delete entry.send;
  }

  function record(entry: QueueEntry, receipt: ManualListingResult) {
    entry.value.result = structuredClone(receipt);
    const state = receipt.state === "confirmed" || receipt.state === "failed" ? receipt.state : "uncertain";
    finish(entry, state, receipt.error);
  }

  function schedule(dispatch: boolean) {
    disarm();
    const head = entries.find((entry) => entry.value.state === "queued");
    if (running || !head) {
      readyAt = 0;
      emit();
      return;
    }
    let answer: ListingReadiness;
    try {
      answer = readiness();
    } catch (error) {
      // The owner may have cancelled the head itself before throwing; that has already been published.
      if (head.value.state === "queued") {
        finish(head, "failed", errorMessage(error));
        schedule(false);
      }
      return;
    }
    if (head.value.state !== "queued") return;
    readyAt = Math.max(answer.readyAt, head.retryAt);
    if (answer.busy) {
      emit();
      return;
    }
    const now = clock();
    if (dispatch && readyAt <= now) {
      running = head;
      head.value.state = "submitting";
      emit();
      void execute(head);
      return;
    }
    const wakeAt = answer.checkAt !== undefined && answer.checkAt > now ? Math.min(readyAt, answer.checkAt) : readyAt;
    arm(Math.min(Math.max(0, wakeAt - now), TIMER_DELAY_MAX));
    emit();
  }

  async function execute(entry: QueueEntry) {
    if (entry.cancelledBecause !== undefined) {
      finish(entry, "cancelled", entry.cancelledBecause);
    } else {
      try {
        record(entry, await entry.send!());
      } catch (error) {
        if (entry.cancelledBecause !== undefined) {
          finish(entry, "cancelled", entry.cancelledBecause);
        } else if (!(error instanceof ListingQueueDelay)) {
          finish(entry, "failed", errorMessage(error));
        } else if (entry.retries >= QUEUE_RETRIES_MAX) {
          finish(entry, "failed", RETRIES_EXHAUSTED_MESSAGE);
        } else {
          entry.retries += 1;
          entry.retryAt = error.until;
          entry.value.state = "queued";
        }
      }
    }
    running = undefined;
    schedule(false);
  }

  return {
    add(metadata, send) {
      const key = realmKey(metadata.realm);
      const duplicate = entries.some((entry) => isActive(entry) && entry.value.input.itemId === metadata.input.itemId && realmKey(entry.value.realm) === key);
      if (duplicate) throw new Error(DUPLICATE_ENTRY_MESSAGE);
      const entry: QueueEntry = {
        value: {
          id: crypto.randomUUID(),
          realm: structuredClone(metadata.realm),
          input: structuredClone(metadata.input),
          itemName: metadata.itemName,
          location: metadata.location,
          quantity: metadata.quantity,
          state: "queued",
          queuedAt: clock(),
        },
        send,
        retries: 0,
        retryAt: 0,
      };
      entries.push(entry);
      schedule(false);
      return structuredClone(entry.value);
    },

    cancel(id) {
      const entry = entries.find((candidate) => candidate.value.id === id);
      if (entry?.value.state !== "queued") return;
      finish(entry, "cancelled");
      schedule(false);
    },

    cancelPending(reason) {
      for (const entry of entries) {
        if (entry.value.state === "queued") finish(entry, "cancelled", reason);
        else if (entry.value.state === "submitting") entry.cancelledBecause = reason;
      }
      schedule(false);
    },

    dismiss(id) {
      const index = entries.findIndex((candidate) => candidate.value.id === id);
      if (index < 0 || isActive(entries[index]!)) return;
      entries.splice(index, 1);
      emit();
    },

    recordResult(result) {
      const entry = entries.find((candidate) => !isActive(candidate) && candidate.value.result?.id === result.id);
      if (!entry) return;
      record(entry, result);
      emit();
    },

    wake() {
      schedule(false);
    },
  };
}
