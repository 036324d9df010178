import { t } from "../../../i18n";
import type { ManualListingProvider } from "../lib/listings/manual-listing-provider";
import type { LedgerDocument, ListingIntent } from "../lib/ledger/types";
import { newestFirst } from "../lib/workspace/workspace";
import { MarketListingLink } from "./MarketListingLink";

export interface WorkspaceHistoryProps {
  ledger: LedgerDocument;
  listingProvider?: ManualListingProvider;
  busy: boolean;
  onSaveReceipt(attempt: ListingIntent): void;
  onCheck(attempt: ListingIntent): void;
}

const SEPARATOR = " · ";

/** The ledger's changes, newest first, then every listing attempt as saved or as its unsaved receipt. */
export function WorkspaceHistory({ ledger, listingProvider, busy, onSaveReceipt, onCheck }: WorkspaceHistoryProps) {
  const itemOf = (id: string) => ledger.inventory.items.find((item) => item.id === id);
  return (
    <div className="ov-list">
      {ledger.history.length === 0 ? (
        <p className="ov-empty">{t("orvane:noHistory")}</p>
      ) : (
        newestFirst(ledger.history).map((event, index) => (
          <article key={index}>
            <div>
              <strong>{itemOf(event.itemId)?.name ?? t("orvane:currency")}</strong>
              <p>{event.detail}</p>
            </div>
            <span>{t(`orvane:events.${event.type}`)}</span>
            <time dateTime={new Date(event.at).toISOString()}>{new Date(event.at).toLocaleTimeString()}</time>
          </article>
        ))
      )}
      {ledger.attempts.map((attempt) => {
        const receipt = listingProvider?.getReceipt(attempt.id);
        const shown = receipt ?? attempt;
        const item = itemOf(attempt.itemId);
        const submission = shown.submission;
        const state = attempt.submission ? t(`orvane:listing.states.${shown.state}`) : t("orvane:savedDraft");
        return (
          <article key={attempt.id}>
            <div>
              <strong>{submission?.itemName ?? item?.name ?? t("orvane:item")}</strong>
              <p>
                {submission?.location ?? item?.location ?? ""}
                {SEPARATOR}
                {t("orvane:listing.quantity", { count: submission?.quantity ?? item?.quantity ?? 1 })}
              </p>
              <time dateTime={new Date(attempt.createdAt).toISOString()}>{new Date(attempt.createdAt).toLocaleString()}</time>
            </div>
            <span>{state}</span>
            <span>{shown.price}</span>
            {shown.listingId !== undefined && <MarketListingLink id={shown.listingId} />}
            {listingProvider && receipt && (
              <button type="button" disabled={busy} onClick={() => onSaveReceipt(attempt)}>
                {t("orvane:listing.saveReceipt")}
              </button>
            )}
            {listingProvider && attempt.submission && (shown.state === "uncertain" || shown.state === "submitting") && (
              <button type="button" disabled={busy} onClick={() => onCheck(attempt)}>
                {t("orvane:listing.check")}
              </button>
            )}
          </article>
        );
      })}
    </div>
  );
}
