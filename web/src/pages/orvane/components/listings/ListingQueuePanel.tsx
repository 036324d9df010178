import { useState } from "react";
import { t } from "@/i18n";
import { cn } from "@/lib/utils";
import { listingErrorText } from "../../lib/workspace/listing-failure";
import type { ManualListingResult, QueuedListing } from "../../lib/listings/listing-queue";
import {
  countdownUntil,
  pendingCount,
  queueEntryButtons,
  queuePositions,
  queueSecondsLeft,
  shownQueueResult,
  type QueueRecovery,
} from "../../lib/listings/listing-queue-view";
import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import { inScope, storeInScope, type Scoped } from "../../lib/workspace/scoped-memory";
import { useCountdownClock } from "../use-clocks";
import { useGuardedOperations } from "./use-guarded-operations";
import { MarketListingLink } from "../MarketListingLink";
import { Button } from "../Button";

const LISTING_QUEUE_ID = "ov-listing-queue";
const SEPARATOR = " · ";
const REVIEW_STATES = new Set(["uncertain", "failed"]);
const QUEUE_OWN_STATES = new Set(["queued", "cancelled"]);

export interface ListingQueuePanelProps {
  /** The queue's entries of the account view, in queue order. */
  queue: readonly QueuedListing[];
  /** When the next queued entry may be sent (ms); 0 when none waits. */
  readyAt: number;
  provider: ManualListingProvider;
  busy: boolean;
  /** Reloads the ledger document. */
  onChanged: () => Promise<unknown>;
}

function stateText(state: string): string {
  return QUEUE_OWN_STATES.has(state) ? t(`orvane:listingQueue.states.${state}`) : t(`orvane:listing.states.${state}`);
}

/** The paced listing queue: each approved listing with its state or outcome, and how to follow it up. */
export function ListingQueuePanel({ queue, readyAt, provider, busy, onChanged }: ListingQueuePanelProps) {
  const someQueued = queue.some((entry) => entry.state === "queued");
  const clock = useCountdownClock(countdownUntil(someQueued, readyAt));
  const scope = [provider] as const;
  const operations = useGuardedOperations(scope);
  const [results, setResults] = useState<Scoped<ReadonlyMap<string, ManualListingResult>>>();

  if (queue.length === 0) return null;

  const recent = inScope(results, scope);
  const pending = pendingCount(queue);
  const positions = queuePositions(queue);
  const seconds = queueSecondsLeft(readyAt, clock);
  const blocked = busy || operations.working;
  const pendingText = t("orvane:listingQueue.pending", { total: pending });

  function recover(recovery: QueueRecovery, entry: QueuedListing, shown: ManualListingResult | undefined) {
    if (shown === undefined || blocked) return;
    void operations.run(
      async (current) => {
        const result = recovery === "save" ? await provider.saveReceipt(shown.id) : await provider.check(shown.id);
        if (!current()) return;
        setResults((kept) => storeInScope(kept, scope, entry.id, result));
        await onChanged();
      },
      { fallback: "listing.error" },
    );
  }

  function countdown() {
    if (seconds > 0) return t("orvane:listingQueue.countdown", { seconds });
    return t(busy ? "orvane:listingQueue.waiting" : "orvane:listingQueue.ready");
  }

  return (
    <>
      <section className="ov-listing-queue" id={LISTING_QUEUE_ID} aria-label={t("orvane:listingQueue.title")} tabIndex={-1}>
        <div className="ov-managed-heading">
          <h2>{t("orvane:listingQueue.title")}</h2>
          <span className="ov-badge">{pendingText}</span>
        </div>
        <p>{t("orvane:listingQueue.help")}</p>
        {someQueued && <p className="ov-queue-countdown">{countdown()}</p>}
        <div className="ov-queue-entries">
          {queue.map((entry) => {
            const shown = shownQueueResult(entry, recent?.get(entry.id), (id) => provider.getReceipt(id));
            const state = shown?.state ?? entry.state;
            const buttons = queueEntryButtons(entry, shown);
            const position = positions.get(entry.id);
            const error = shown?.error || entry.error;
            const { amount, currency, note } = entry.input;
            return (
              <article key={entry.id} aria-label={entry.itemName}>
                <div className="ov-managed-heading">
                  <div className="ov-managed-details">
                    <h3>
                      <bdi>{entry.itemName}</bdi>
                    </h3>
                    <p>
                      <bdi>{entry.location}</bdi>
                      {SEPARATOR}
                      {t("orvane:listing.quantity", { count: entry.quantity })}
                    </p>
                    <p className="ov-managed-price">
                      {amount} {currency}
                      {note !== "" && (
                        <>
                          {SEPARATOR}
                          <bdi>{note}</bdi>
                        </>
                      )}
                    </p>
                  </div>
                  <span className={cn("ov-badge", REVIEW_STATES.has(state) && "review")} role="status">
                    {stateText(state)}
                  </span>
                </div>
                {position !== undefined && <p>{t("orvane:listingQueue.position", { position })}</p>}
                {error && <p className="ov-error">{listingErrorText(error)}</p>}
                {state === "uncertain" && <p>{t("orvane:listing.uncertainHelp")}</p>}
                {shown?.listingId !== undefined && <MarketListingLink id={shown.listingId} />}
                {shown?.unsaved && <p>{t(state === "failed" ? "orvane:listing.unsavedFailed" : "orvane:listing.unsaved")}</p>}
                <div className="ov-managed-actions">
                  {buttons.cancel && (
                    <button type="button" onClick={() => provider.cancelQueued(entry.id)}>
                      {t("orvane:cancel")}
                    </button>
                  )}
                  {buttons.recovery && (
                    <Button type="button" unavailable={blocked} onClick={() => recover(buttons.recovery!, entry, shown)}>
                      {t(buttons.recovery === "save" ? "orvane:listing.saveReceipt" : "orvane:listing.check")}
                    </Button>
                  )}
                  {buttons.dismiss && (
                    <button type="button" onClick={() => provider.dismissQueued(entry.id)}>
                      {t("orvane:listingQueue.dismiss")}
                    </button>
                  )}
                </div>
              </article>
            );
          })}
        </div>
        {operations.error !== undefined && (
          <p className="ov-error" role="alert">
            {operations.error}
          </p>
        )}
      </section>
      <a className="ov-queue-shortcut" href={`#${LISTING_QUEUE_ID}`}>
        <strong>{t("orvane:listingQueue.title")}</strong>
        <span>{pending > 0 ? pendingText : t("orvane:listingQueue.results")}</span>
      </a>
    </>
  );
}
