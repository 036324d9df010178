import { useState } from "react";
import { t } from "@/i18n";
import { canSubmitChoice, choiceRows, recommendedChoice, startingChoice, submittedSearch, toggleChoice } from "../../lib/rolls/affix-choice";
import type { AffixSearch, InventoryItem } from "../../lib/ledger/types";
import { FilledText } from "../FilledText";
import { ModalDialog } from "../ModalDialog";
import { Button } from "../Button";

const VALUE_SEPARATOR = " / ";

const text = (key: string, values?: Record<string, unknown>) => t(`orvane:affixSearch.${key}`, values);

export interface AffixSearchDialogProps {
  item: InventoryItem;
  initialProfile?: AffixSearch;
  disabled?: boolean;
  cooldownSeconds?: number;
  onSubmit: (search: AffixSearch) => void;
  onClose: () => void;
  /** Moves the focus as the dialog closes (the item's own action); answers false to hand it back as the dialog does. */
  returnFocus?: () => boolean;
}

/** The affix-search dialog: the page's modal dialog around the choice of affixes. */
export function AffixSearchDialog(props: AffixSearchDialogProps) {
  return (
    <ModalDialog
      title={<FilledText textKey="orvane:affixSearch.title" name="name" value={props.item.name} />}
      description={text("help")}
      className="ov-affix-dialog"
      onClose={props.onClose}
      returnFocus={props.returnFocus}
    >
      <AffixSearchContent {...props} />
    </ModalDialog>
  );
}

/** The body of the affix-search dialog: the choice of up to three affixes and its submission. */
function AffixSearchContent({ item, initialProfile, disabled = false, cooldownSeconds = 0, onSubmit, onClose }: AffixSearchDialogProps) {
  const [choice, setChoice] = useState(() => startingChoice(item, initialProfile));
  const rows = choiceRows(item, choice, disabled);
  const submittable = canSubmitChoice(disabled, cooldownSeconds);

  const submit = () => {
    if (!submittable) return;
    const search = submittedSearch(item, choice);
    if (search) onSubmit(search);
  };

  return (
    <>
      <p>{text("scope")}</p>
      <p className="ov-muted">{text("defaults")}</p>
      <div className="ov-affix-actions">
        <Button type="button" unavailable={disabled} onClick={() => setChoice(recommendedChoice(item))}>
          {text("recommend")}
        </Button>
        <Button type="button" unavailable={disabled} onClick={() => setChoice([])}>
          {text("clear")}
        </Button>
        <span>{text("selected", { count: choice.length })}</span>
      </div>
      <div className="ov-affix-options">
        {rows.map((row) => (
          <label key={row.key}>
            <input
              type="checkbox"
              checked={row.checked}
              aria-disabled={row.disabled || undefined}
              onChange={() => !row.disabled && setChoice((current) => toggleChoice(current, row.key))}
            />
            <span>
              <bdi>{row.label}</bdi>{" "}
              <small>
                <FilledText textKey="orvane:affixSearch.observed" name="values" value={row.values.join(VALUE_SEPARATOR)} />
              </small>
            </span>
            {/* Not a span: the option text's rule stretches every span of the label. */}
            {row.recommended && <bdi className="ov-badge">{text("recommended")}</bdi>}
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
        <Button type="button" className="ov-primary" unavailable={!submittable} onClick={submit}>
          {text("submit")}
        </Button>
        <button type="button" onClick={onClose}>
          {t("orvane:cancel")}
        </button>
      </div>
    </>
  );
}
