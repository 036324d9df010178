import { useEffect, useId, useLayoutEffect, useRef, useState, type FormEvent } from "react";
import { t } from "@/i18n";
import { DRAFT_NOTE_MAX, DRAFT_PRICE_MAX, draftIntent, draftStartingPrice } from "../../lib/listings/listing-review";
import type { InventoryItem, ListingIntent, PriceEstimate, RealmKey } from "../../lib/ledger/types";
import { ValuationDetails } from "../dialogs/ValuationDetails";
import { Button } from "../Button";
import { useView } from "../workspace/keep-view";

const CLOSE_GLYPH = "×";

export interface ListingPreviewProps {
  item: InventoryItem;
  realm: RealmKey;
  estimate: PriceEstimate;
  /** The estimate is no longer current: what was typed stays, but the draft cannot be saved. */
  stale?: boolean;
  /** Counts the openings of this draft: each one brings the panel into view with its price field focused. */
  openCount?: number;
  /** Saves the draft; answers false when the page refused it (and has said why). */
  onSave: (draft: ListingIntent) => Promise<boolean>;
  onClose: () => void;
}

/** A local draft listing for a priced item: written and kept in the ledger, never sent anywhere. */
export function ListingPreview({ item, realm, estimate, stale = false, openCount = 1, onSave, onClose }: ListingPreviewProps) {
  const [price, setPrice] = useState(() => draftStartingPrice(estimate));
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  const inFlight = useRef(false);
  const panel = useRef<HTMLElement>(null);
  const priceField = useRef<HTMLInputElement>(null);
  const staleNote = useId();

  // The panel opens below the inventory, usually out of sight: the page's view goes to it, and back
  // to where it was when the draft first opened as the draft goes.
  const view = useView();
  const returnTo = useRef<number>(undefined);
  useEffect(() => {
    returnTo.current ??= view.position();
    if (panel.current) view.bringIntoSight(panel.current, "start");
    priceField.current?.focus({ preventScroll: true });
  }, [openCount, view]);
  useLayoutEffect(
    () => () => {
      if (returnTo.current !== undefined) view.goBack(returnTo.current);
    },
    [view],
  );

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (inFlight.current || stale) return;
    inFlight.current = true;
    setSaving(true);
    try {
      const draft = draftIntent({ id: crypto.randomUUID(), realm, item, price, note, now: Date.now() });
      if (await onSave(draft)) onClose();
    } finally {
      inFlight.current = false;
      setSaving(false);
    }
  };

  return (
    <section ref={panel} className="ov-draft" aria-label={t("orvane:listingPreview")}>
      <div className="ov-section-title">
        <div>
          <small>{t("orvane:listingPreview")}</small>
          <h2>
            <bdi>{item.name}</bdi>
          </h2>
        </div>
        <button type="button" aria-label={t("orvane:close")} onClick={onClose}>
          {CLOSE_GLYPH}
        </button>
      </div>
      <ValuationDetails estimate={estimate} />
      <p className="ov-notice">{t("orvane:draftNotice")}</p>
      {stale && (
        <p id={staleNote} className="ov-notice" role="status">
          {t("orvane:market.savedOlder")}
        </p>
      )}
      <form onSubmit={(event) => void save(event)}>
        <label>
          {t("orvane:price")}
          <input ref={priceField} required maxLength={DRAFT_PRICE_MAX} value={price} onChange={(event) => setPrice(event.target.value)} />
        </label>
        <label>
          {t("orvane:note")}
          <textarea maxLength={DRAFT_NOTE_MAX} value={note} onChange={(event) => setNote(event.target.value)} />
        </label>
        <Button type="submit" className="ov-primary" unavailable={saving || stale || price.trim() === ""} aria-describedby={stale ? staleNote : undefined}>
          {t("orvane:saveDraft")}
        </Button>
      </form>
    </section>
  );
}
