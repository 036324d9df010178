import { useEffect, useMemo, useState } from "react";
import { t } from "@/i18n";
import { cn } from "@/lib/utils";
import { checkFailureShown, listingErrorText, type CheckedRecord } from "../../lib/workspace/listing-failure";
import { listingInspectionItem } from "../../lib/listings/listing-inspection";
import {
  listedAttempts,
  managedListing,
  operationFits,
  type ConfirmationKind,
  type ManagedListing,
  type ManagementOperation,
} from "../../lib/listings/listing-management";
import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import { inScope, storeInScope, type Scoped } from "../../lib/workspace/scoped-memory";
import type { ManualListingActionResult } from "../../lib/listings/listing-actions";
import type { LedgerDocument, ListingIntent, ListingSaleUndo } from "../../lib/ledger/types";
import { realmKey } from "../../lib/ledger/types";
import { useGuardedOperations } from "./use-guarded-operations";
import { ItemInspection } from "../inventory/ItemInspection";
import { MarketListingLink } from "../MarketListingLink";
import { ModalDialog } from "../ModalDialog";
import { RealmLine } from "../workspace/RealmLine";
import { Button } from "../Button";

const text = (key: string, values?: Record<string, unknown>) => t(`orvane:listingManagement.${key}`, values);
const REVIEW_STATES = new Set(["submitting", "uncertain", "failed"]);
const formatTime = (time: number) => new Date(time).toLocaleString();

const CONFIRMATION_TEXTS: Record<ConfirmationKind, { title: string; help: string; confirm: string }> = {
  delete: { title: "confirmDelete", help: "deleteHelp", confirm: "delete" },
  sold: { title: "confirmSold", help: "soldHelp", confirm: "confirmSoldAction" },
  undo: { title: "confirmUndo", help: "undoHelp", confirm: "undoSold" },
};

export interface ListingsPanelProps {
  ledger: LedgerDocument;
  provider: ManualListingProvider;
  /** The page or the live connection is working: every action is refused. */
  busy: boolean;
  /** Reloads the ledger document. */
  onUpdated: () => Promise<unknown>;
}

interface Confirmation {
  attemptId: string;
  kind: ConfirmationKind;
}

/** What the ledger saved about one attempt's item, where it was and what it asked. */
function ListingDetails({ attempt, ledger }: { attempt: ListingIntent; ledger: LedgerDocument }) {
  const inspected = useMemo(() => listingInspectionItem(ledger, attempt), [ledger, attempt]);
  const current = ledger.inventory.items.find((item) => item.id === attempt.itemId);
  const name = attempt.submission?.itemName ?? current?.name;
  const location = attempt.submission?.location ?? current?.location;
  return (
    <div className="ov-managed-details">
      <h3>
        {inspected ? (
          <ItemInspection item={inspected} seasonId={attempt.realm.seasonId} showName />
        ) : name === undefined ? (
          text("unknownItem", { id: attempt.itemId })
        ) : (
          <bdi>{name}</bdi>
        )}
      </h3>
      {!inspected && <small>{text("itemDetailsUnavailable")}</small>}
      <p>{location === undefined ? text("unknownLocation") : <bdi>{location}</bdi>}</p>
      <p>
        <RealmLine realm={attempt.realm} />
      </p>
      <p className="ov-managed-price">
        <bdi>{attempt.price}</bdi>
      </p>
      <p>{text("listingId", { id: attempt.listingId })}</p>
      {(current === undefined || current.status === "absent") && <small>{text("absentItem")}</small>}
    </div>
  );
}

/** The confirmed listings of the account view, with the latest outcome of each and the actions it allows. */
export function ListingsPanel({ ledger, provider, busy, onUpdated }: ListingsPanelProps) {
  const scopeKey = realmKey(ledger.realm);
  const scope = [provider, scopeKey] as const;
  const operations = useGuardedOperations(scope);
  const [confirmation, setConfirmation] = useState<Scoped<Confirmation>>();
  const [results, setResults] = useState<Scoped<ReadonlyMap<string, ManualListingActionResult>>>();
  const [corrections, setCorrections] = useState<Scoped<ReadonlyMap<string, ListingSaleUndo>>>();
  // The removal a running or last status check started from.
  const [checked, setChecked] = useState<CheckedRecord>();
  const blocked = busy || operations.working;

  // A confirmation belongs to the account view it was opened in, even after a return to that view.
  useEffect(() => setConfirmation(undefined), [provider, scopeKey]);

  const recent = inScope(results, scope);
  const localCorrections = inScope(corrections, scope);
  const listings = listedAttempts(ledger, scopeKey).map((attempt) =>
    managedListing(ledger, attempt, scopeKey, recent?.get(attempt.id), localCorrections, (id) => provider.getActionReceipt(id)),
  );
  const confirming = inScope(confirmation, scope);
  const confirmed = confirming && listings.find((listing) => listing.attempt.id === confirming.attemptId);

  function confirm(listing: ManagedListing, kind: ConfirmationKind) {
    if (blocked) return;
    operations.setError(undefined);
    setConfirmation({ scope, value: { attemptId: listing.attempt.id, kind } });
  }

  function dismiss() {
    if (!operations.working) setConfirmation(undefined);
  }

  function perform(operation: ManagementOperation, { attempt, shown, undoable }: ManagedListing) {
    if (blocked || !operationFits(operation, shown, undoable)) return;
    void operations.run(
      async (current) => {
        setChecked(operation === "check" ? shown : undefined);
        if (operation === "undo") {
          const correction = await provider.undoSold(shown!.id);
          if (!current()) return;
          setCorrections((kept) => storeInScope(kept, scope, shown!.id, correction));
        } else {
          const result =
            operation === "save"
              ? await provider.saveActionReceipt(shown!.id)
              : operation === "check"
                ? await provider.checkAction(shown!.id)
                : await provider.manage(attempt.id, operation);
          if (!current()) return;
          setResults((kept) => storeInScope(kept, scope, attempt.id, result));
        }
        setConfirmation(undefined);
        try {
          await onUpdated();
        } catch {
          if (current()) operations.setError(text("refreshError"));
        }
      },
      { fallback: "listingManagement.error", afterFailure: onUpdated },
    );
  }

  function buttons(listing: ManagedListing) {
    const button = (label: string, action: () => void) => (
      <Button type="button" key={label} unavailable={blocked} onClick={action}>
        {label}
      </Button>
    );
    switch (listing.buttons) {
      case "save":
        return button(t("orvane:listing.saveReceipt"), () => perform("save", listing));
      case "check":
        return button(t("orvane:listing.check"), () => perform("check", listing));
      case "undo":
        return button(text("undoSold"), () => confirm(listing, "undo"));
      case "manage":
        return [button(text("delete"), () => confirm(listing, "delete")), button(text("sold"), () => confirm(listing, "sold"))];
      case "none":
        return null;
    }
  }

  const failedCheckShown = checked !== undefined && checkFailureShown(checked, listings.find((listing) => listing.shown?.id === checked.id)?.shown);
  const error = operations.error !== undefined && !failedCheckShown && (
    <p className="ov-error" role="alert">
      {operations.error}
    </p>
  );

  return (
    <section className="ov-listings-panel">
      <h2>{text("title")}</h2>
      <p>{text("help")}</p>
      {listings.length === 0 ? (
        <p className="ov-empty">{text("empty")}</p>
      ) : (
        <div className="ov-managed-listings">
          {listings.map((listing) => {
            const { attempt, shown, correction, state, pendingHelp } = listing;
            return (
              <article key={attempt.id}>
                <div className="ov-managed-heading">
                  <ListingDetails attempt={attempt} ledger={ledger} />
                  <span className={cn("ov-badge", REVIEW_STATES.has(state) && "review")}>{text(`states.${state}`)}</span>
                </div>
                <MarketListingLink id={attempt.listingId!} />
                {shown?.error && <p className="ov-comparison-warning">{listingErrorText(shown.error)}</p>}
                {pendingHelp && <p>{text("uncertainHelp")}</p>}
                {shown?.unsaved && <p>{text("unsaved")}</p>}
                {shown?.kind === "sold" && shown.state === "confirmed" && <p>{text("saleRecordedAt", { time: formatTime(shown.createdAt) })}</p>}
                {correction && (
                  <>
                    <p>{text("saleCorrectedAt", { time: formatTime(correction.createdAt) })}</p>
                    <p>{text("relistHelp")}</p>
                  </>
                )}
                <div className="ov-managed-actions">{buttons(listing)}</div>
              </article>
            );
          })}
        </div>
      )}
      {!confirmed && error}
      {confirmed && (
        <ModalDialog
          className="ov-listing-confirmation"
          title={text(CONFIRMATION_TEXTS[confirming.kind].title)}
          description={text(CONFIRMATION_TEXTS[confirming.kind].help)}
          dismissDisabled={operations.working}
          onClose={dismiss}
        >
          <ListingDetails attempt={confirmed.attempt} ledger={ledger} />
          <div className="ov-managed-actions">
            <Button type="button" unavailable={operations.working} onClick={dismiss}>
              {t("orvane:cancel")}
            </Button>
            <Button type="button" className="ov-primary" unavailable={blocked} onClick={() => perform(confirming.kind, confirmed)}>
              {text(CONFIRMATION_TEXTS[confirming.kind].confirm)}
            </Button>
          </div>
          {error}
        </ModalDialog>
      )}
    </section>
  );
}
