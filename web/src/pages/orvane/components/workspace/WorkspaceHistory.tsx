import { useMemo, type ReactElement } from "react";
import { t } from "@/i18n";
import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import type { InventoryEvent, LedgerDocument, ListingIntent } from "../../lib/ledger/types";
import { itemWithId, newestFirst } from "../../lib/workspace/workspace";
import { ListGap } from "../ListGap";
import { MarketListingLink } from "../MarketListingLink";
import { useRowWindow } from "../use-row-window";
import { Button } from "../Button";

export interface WorkspaceHistoryProps {
  ledger: LedgerDocument;
  listingProvider?: ManualListingProvider;
  busy: boolean;
  onSaveReceipt(attempt: ListingIntent): void;
  onCheck(attempt: ListingIntent): void;
}

const SEPARATOR = " · ";
const EMPTY_KEY = "no-history";

/** One entry of the list: an event (by its place in the ledger's history), the empty note or an attempt. */
type Entry = { key: string; event: InventoryEvent } | { key: string; empty: true } | { key: string; attempt: ListingIntent };

/**
 * The ledger's changes, newest first, then every listing attempt as saved or as its unsaved receipt;
 * only the entries near the viewport are in the page.
 */
export function WorkspaceHistory({ ledger, listingProvider, busy, onSaveReceipt, onCheck }: WorkspaceHistoryProps) {
  const entries = useMemo<Entry[]>(() => {
    const last = ledger.history.length - 1;
    const events: Entry[] = newestFirst(ledger.history).map((event, index) => ({ key: `event-${last - index}`, event }));
    return [
      ...(events.length === 0 ? [{ key: EMPTY_KEY, empty: true as const }] : events),
      ...ledger.attempts.map((attempt) => ({ key: attempt.id, attempt })),
    ];
  }, [ledger.history, ledger.attempts]);
  const keys = useMemo(() => entries.map((entry) => entry.key), [entries]);
  const { parts, list, onFocus } = useRowWindow<HTMLDivElement>(keys);

  const shown = (entry: Entry): ReactElement => {
    if ("empty" in entry) {
      return (
        <p key={entry.key} className="ov-empty">
          {t("orvane:noHistory")}
        </p>
      );
    }
    if ("event" in entry) {
      const { event } = entry;
      return (
        <article key={entry.key}>
          <div>
            <strong>
              <bdi>{itemWithId(ledger, event.itemId)?.name ?? t("orvane:currency")}</bdi>
            </strong>
            <p>
              <bdi>{event.detail}</bdi>
            </p>
          </div>
          <span>{t(`orvane:events.${event.type}`)}</span>
          <time dateTime={new Date(event.at).toISOString()}>{new Date(event.at).toLocaleTimeString()}</time>
        </article>
      );
    }
    const { attempt } = entry;
    const receipt = listingProvider?.getReceipt(attempt.id);
    const record = receipt ?? attempt;
    const item = itemWithId(ledger, attempt.itemId);
    const submission = record.submission;
    const state = attempt.submission ? t(`orvane:listing.states.${record.state}`) : t("orvane:savedDraft");
    return (
      <article key={entry.key}>
        <div>
          <strong>
            <bdi>{submission?.itemName ?? item?.name ?? t("orvane:item")}</bdi>
          </strong>
          <p>
            <bdi>{submission?.location ?? item?.location ?? ""}</bdi>
            {SEPARATOR}
            {t("orvane:listing.quantity", { count: submission?.quantity ?? item?.quantity ?? 1 })}
          </p>
          <time dateTime={new Date(attempt.createdAt).toISOString()}>{new Date(attempt.createdAt).toLocaleString()}</time>
        </div>
        <span>{state}</span>
        <span>
          <bdi>{record.price}</bdi>
        </span>
        {record.listingId !== undefined && <MarketListingLink id={record.listingId} />}
        {listingProvider && receipt && (
          <Button type="button" unavailable={busy} onClick={() => onSaveReceipt(attempt)}>
            {t("orvane:listing.saveReceipt")}
          </Button>
        )}
        {listingProvider && attempt.submission && (record.state === "uncertain" || record.state === "submitting") && (
          <Button type="button" unavailable={busy} onClick={() => onCheck(attempt)}>
            {t("orvane:listing.check")}
          </Button>
        )}
      </article>
    );
  };

  return (
    <div className="ov-list" ref={list} onFocus={onFocus}>
      {parts.flatMap((part) => ("gap" in part ? [<ListGap key={`gap-${part.from}`} height={part.gap} />] : entries.slice(part.start, part.end).map(shown)))}
    </div>
  );
}
