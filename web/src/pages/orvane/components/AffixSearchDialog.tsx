import { useState } from "react";
import { t } from "../../../i18n";
import { canSubmitChoice, choiceRows, recommendedChoice, startingChoice, submittedSearch, toggleChoice } from "../lib/affix-choice";
import type { AffixSearch, InventoryItem } from "../lib/types";

const VALUE_SEPARATOR = " / ";
const CLOSE_GLYPH = "×";

const text = (key: string, values?: Record<string, unknown>) => t(`orvane:affixSearch.${key}`, values);

export interface AffixSearchDialogProps {
  item: InventoryItem;
  initialProfile?: AffixSearch;
  disabled?: boolean;
  cooldownSeconds?: number;
  onSubmit: (search: AffixSearch) => void;
  onClose: () => void;
}

/**
 * The body of the affix-search dialog: the choice of up to three affixes and its submission.
 * The modal shell around it owns the overlay, dismissal by Escape or outside press, and focus return.
 */
export function AffixSearchContent({ item, initialProfile, disabled = false, cooldownSeconds = 0, onSubmit, onClose }: AffixSearchDialogProps) {
  const [choice, setChoice] = useState(() => startingChoice(item, initialProfile));
  const rows = choiceRows(item, choice, disabled);
  const submittable = canSubmitChoice(disabled, cooldownSeconds);

  const submit = () => {
    if (!submittable) return;
    const search = submittedSearch(item, choice);
    if (search) onSubmit(search);
  };

  return (
    <div className="orvane-app ov-price-dialog ov-affix-dialog">
      <div className="ov-section-title">
        <h2>{text("title", { name: item.name })}</h2>
        <button type="button" aria-label={t("orvane:close")} onClick={onClose}>
          {CLOSE_GLYPH}
        </button>
      </div>
      <p>{text("help")}</p>
      <p>{text("scope")}</p>
      <p className="ov-muted">{text("defaults")}</p>
      <div className="ov-affix-actions">
        <button type="button" disabled={disabled} onClick={() => setChoice(recommendedChoice(item))}>
          {text("recommend")}
        </button>
        <button type="button" disabled={disabled} onClick={() => setChoice([])}>
          {text("clear")}
        </button>
        <span>{text("selected", { count: choice.length })}</span>
      </div>
      <div className="ov-affix-options">
        {rows.map((row) => (
          <label key={row.key}>
            <input type="checkbox" checked={row.checked} disabled={row.disabled} onChange={() => setChoice((current) => toggleChoice(current, row.key))} />
            <span>
              {row.label} <small>{text("observed", { values: row.values.join(VALUE_SEPARATOR) })}</small>
            </span>
            {row.recommended && <span className="ov-badge">{text("recommended")}</span>}
          </label>
        ))}
      </div>
      {rows.length === 0 && <p>{text("noOptions")}</p>}
      {choice.length === 0 && <p className="ov-notice">{text("baseOnly")}</p>}
      {cooldownSeconds > 0 && (
        <p className="ov-notice" role="status">
          {t("orvane:market.cooldown", { seconds: cooldownSeconds })}
        </p>
      )}
      <div className="ov-affix-actions">
        <button type="button" className="ov-primary" disabled={!submittable} onClick={submit}>
          {text("submit")}
        </button>
        <button type="button" onClick={onClose}>
          {t("orvane:cancel")}
        </button>
      </div>
    </div>
  );
}
