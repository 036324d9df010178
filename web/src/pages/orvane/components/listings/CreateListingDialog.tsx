import { useState, type FormEvent } from "react";
import { t } from "@/i18n";
import { checkFailureShown, listingErrorText, type CheckedRecord } from "../../lib/workspace/listing-failure";
import type { ListingCurrency } from "../../lib/listings/listing-input";
import { LISTING_CURRENCIES, LISTING_NOTE_MAX, MAX_PRICE } from "../../lib/listings/listing-input";
import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import type { ManualListingResult } from "../../lib/listings/listing-queue";
import {
  AMOUNT_INPUT_BOUNDS,
  askPreview,
  blockingAttempt,
  listingBlocked,
  listingInputOf,
  markedAsk,
  plainDecimal,
  queueableAmount,
  shownListingResult,
  startingListingForm,
} from "../../lib/listings/listing-review";
import { suggestedListingPrice } from "../../lib/listings/listing-price";
import { prepareMarketEstimate } from "../../lib/market/prepare-market-estimate";
import type { InventoryItem, ListingAction, ListingIntent, ListingSaleUndo, PriceEstimate, RealmKey } from "../../lib/ledger/types";
import { realmKey } from "../../lib/ledger/types";
import { useGuardedOperations } from "./use-guarded-operations";
import { ItemInspection } from "../inventory/ItemInspection";
import { MarketListingLink } from "../MarketListingLink";
import { ModalDialog } from "../ModalDialog";
import { RealmLine } from "../workspace/RealmLine";
import { ValuationDetails } from "../dialogs/ValuationDetails";
import { Button } from "../Button";

const SEPARATOR = " · ";

export interface CreateListingDialogProps {
  item: InventoryItem;
  realm: RealmKey;
  estimate: PriceEstimate;
  provider: Pick<ManualListingProvider, "enqueue" | "check" | "getReceipt" | "saveReceipt">;
  attempts: readonly ListingIntent[];
  listingActions?: readonly ListingAction[];
  listingSaleUndos?: readonly ListingSaleUndo[];
  queued?: boolean;
  onChanged: () => Promise<unknown>;
  onClose: () => void;
  /** Moves the focus as the dialog closes (the item's own action); answers false to hand it back as the dialog does. */
  returnFocus?: () => boolean;
}

/** Reviews one item and its asking price, then hands the listing to the paced queue. */
export function CreateListingDialog({
  item,
  realm,
  estimate: saved,
  provider,
  attempts,
  listingActions,
  listingSaleUndos,
  queued = false,
  onChanged,
  onClose,
  returnFocus,
}: CreateListingDialogProps) {
  const estimate = prepareMarketEstimate(saved, item);
  const suggestion = suggestedListingPrice(estimate);
  const [start] = useState(() => startingListingForm(estimate));
  const [amount, setAmount] = useState(start.amount);
  const [currency, setCurrency] = useState<ListingCurrency>(start.currency);
  const [note, setNote] = useState("");
  const [own, setOwn] = useState<ManualListingResult>();
  // The result a running or last status check started from.
  const [checked, setChecked] = useState<CheckedRecord>();
  // An answer for another provider or account view than the one now shown changes nothing.
  const operation = useGuardedOperations([provider, realmKey(realm)]);
  const { working, error } = operation;

  const blocking = blockingAttempt(item.id, attempts, { listingActions, listingSaleUndos });
  const shown = shownListingResult(own, blocking, (id) => provider.getReceipt(id));
  const blocked = listingBlocked(queued, shown);
  const failure = { fallback: "listing.error", afterFailure: onChanged } as const;
  const errorShown = error !== undefined && !(checked !== undefined && checkFailureShown(checked, shown));

  const queue = (event: FormEvent) => {
    event.preventDefault();
    if (blocked || !queueableAmount(amount)) return;
    const input = listingInputOf(item, amount, currency, note);
    void operation.run(async (current) => {
      setChecked(undefined);
      await provider.enqueue(input);
      if (current()) onClose();
    }, failure);
  };

  const recover = (kind: "check" | "save", from: ManualListingResult) => {
    void operation.run(async (current) => {
      setChecked(kind === "check" ? from : undefined);
      const result = kind === "check" ? await provider.check(from.id) : await provider.saveReceipt(from.id);
      if (!current()) return;
      setOwn(result);
      await onChanged();
    }, failure);
  };

  const bounds = AMOUNT_INPUT_BOUNDS[currency];

  return (
    <ModalDialog title={t("orvane:listing.title")} description={t("orvane:listing.reviewHelp")} onClose={onClose} returnFocus={returnFocus}>
      <div className="ov-item ov-listing-item">
        <ItemInspection item={item} seasonId={realm.seasonId} />
        <h3>
          <bdi>{item.name}</bdi>
        </h3>
      </div>
      <p>
        <bdi>{item.location}</bdi>
        {SEPARATOR}
        {t("orvane:listing.quantity", { count: item.quantity })}
      </p>
      <p>
        <RealmLine realm={realm} />
      </p>
      <ValuationDetails estimate={estimate} item={item} askingPrice={markedAsk(blocked, shown, amount, currency)} />
      {suggestion && <p>{t("orvane:listing.suggested", { amount: plainDecimal(suggestion.amount), currency: suggestion.currency })}</p>}
      {queued && (
        <p className="ov-notice" role="status">
          {t("orvane:listingQueue.alreadyQueued")}
        </p>
      )}
      {shown && (
        <div className={`ov-listing-result ${shown.state}`} role="status">
          <p>
            <strong>{t(`orvane:listing.states.${shown.state}`)}</strong>
          </p>
          <p>
            <bdi>{shown.price}</bdi>
          </p>
          {shown.error && <p>{listingErrorText(shown.error)}</p>}
          {shown.state === "uncertain" && <p>{t("orvane:listing.uncertainHelp")}</p>}
          {shown.listingId && <MarketListingLink id={shown.listingId} />}
          {shown.unsaved && (
            <>
              <p>{t(shown.state === "failed" ? "orvane:listing.unsavedFailed" : "orvane:listing.unsaved")}</p>
              <Button type="button" unavailable={working} onClick={() => recover("save", shown)}>
                {t("orvane:listing.saveReceipt")}
              </Button>
            </>
          )}
          {(shown.state === "uncertain" || shown.state === "submitting") && (
            <Button type="button" unavailable={working} onClick={() => recover("check", shown)}>
              {t("orvane:listing.check")}
            </Button>
          )}
        </div>
      )}
      {!blocked && (
        <form className="ov-listing-form" onSubmit={queue}>
          <div className="ov-listing-price">
            <label>
              {t("orvane:listing.amount")}
              <input
                type="number"
                required
                min={bounds.min}
                step={bounds.step}
                max={MAX_PRICE}
                value={amount}
                readOnly={working}
                onChange={(event) => setAmount(event.target.value)}
              />
            </label>
            <label>
              {t("orvane:currency")}
              <select
                value={currency}
                aria-disabled={working || undefined}
                onChange={(event) => !working && setCurrency(event.target.value as ListingCurrency)}
              >
                {LISTING_CURRENCIES.map((code) => (
                  <option key={code} value={code}>
                    {code}
                  </option>
                ))}
              </select>
            </label>
          </div>
          <label>
            {t("orvane:note")}
            <textarea maxLength={LISTING_NOTE_MAX} value={note} readOnly={working} onChange={(event) => setNote(event.target.value)} />
          </label>
          <p className="ov-listing-ask">{askPreview(amount, currency, note)}</p>
          <p>{t("orvane:listingQueue.submitHelp")}</p>
          <Button type="submit" className="ov-primary" unavailable={working || !queueableAmount(amount)}>
            {working ? t("orvane:working") : t("orvane:listingQueue.enqueue")}
          </Button>
        </form>
      )}
      {errorShown && (
        <p className="ov-error" role="alert">
          {error}
        </p>
      )}
    </ModalDialog>
  );
}
