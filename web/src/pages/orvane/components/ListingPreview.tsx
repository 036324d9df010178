import { useRef, useState, type FormEvent } from "react";
import { t } from "../../../i18n";
import { DRAFT_NOTE_MAX, DRAFT_PRICE_MAX, draftIntent, draftStartingPrice } from "../lib/listings/listing-review";
import type { InventoryItem, ListingIntent, PriceEstimate, RealmKey } from "../lib/ledger/types";
import { ValuationDetails } from "./ValuationDetails";

const CLOSE_GLYPH = "×";

export interface ListingPreviewProps {
  item: InventoryItem;
  realm: RealmKey;
  estimate: PriceEstimate;
  /** Saves the draft; answers false when the page refused it (and has said why). */
  onSave: (draft: ListingIntent) => Promise<boolean>;
  onClose: () => void;
}

/** A local draft listing for a priced item: written and kept in the ledger, never sent anywhere. */
export function ListingPreview({ item, realm, estimate, onSave, onClose }: ListingPreviewProps) {
  const [price, setPrice] = useState(() => draftStartingPrice(estimate));
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  const inFlight = useRef(false);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (inFlight.current) return;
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
    <section className="ov-draft" aria-label={t("orvane:listingPreview")}>
      <div className="ov-section-title">
        <div>
          <small>{t("orvane:listingPreview")}</small>
          <h2>{item.name}</h2>
        </div>
        <button type="button" aria-label={t("orvane:close")} onClick={onClose}>
          {CLOSE_GLYPH}
        </button>
      </div>
      <ValuationDetails estimate={estimate} />
      <p className="ov-notice">{t("orvane:draftNotice")}</p>
      <form onSubmit={(event) => void save(event)}>
        <label>
          {t("orvane:price")}
          <input required maxLength={DRAFT_PRICE_MAX} value={price} onChange={(event) => setPrice(event.target.value)} />
        </label>
        <label>
          {t("orvane:note")}
          <textarea maxLength={DRAFT_NOTE_MAX} value={note} onChange={(event) => setNote(event.target.value)} />
        </label>
        <button type="submit" className="ov-primary" disabled={saving || price.trim() === ""}>
          {t("orvane:saveDraft")}
        </button>
      </form>
    </section>
  );
}
