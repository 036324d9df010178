import { useEffect, useState, type FormEvent } from "react";
import { t } from "@/i18n";
import type { Threshold } from "../../lib/ledger/types";
import { Button } from "../Button";

export interface ThresholdSettingsProps {
  threshold?: Threshold;
  busy: boolean;
  onApply(value: number, currency: ThresholdCurrency): void;
}

const DEFAULT_TEXT = "0.1";
const CURRENCIES = ["HR", "WSS"] as const;
type ThresholdCurrency = (typeof CURRENCIES)[number];
const DEFAULT_CURRENCY: ThresholdCurrency = "HR";
const isThresholdCurrency = (code: string): code is ThresholdCurrency => (CURRENCIES as readonly string[]).includes(code);

/** The value threshold above which priced items are surfaced, and its form. */
export function ThresholdSettings({ threshold, busy, onApply }: ThresholdSettingsProps) {
  const [text, setText] = useState(DEFAULT_TEXT);
  const [currency, setCurrency] = useState<ThresholdCurrency>(DEFAULT_CURRENCY);
  const value = threshold?.value;
  const saved = threshold?.currency;

  // The form follows the saved threshold whenever it changes.
  useEffect(() => {
    if (value === undefined || saved === undefined) return;
    setText(String(value));
    if (isThresholdCurrency(saved)) setCurrency(saved);
  }, [value, saved]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onApply(Number(text), currency);
  };

  return (
    <section className="ov-settings">
      <div>
        <h3>{t("orvane:thresholdTitle")}</h3>
        <p>{t("orvane:thresholdHelp")}</p>
        {saved === "WSS" && <p className="ov-notice">{t("orvane:thresholdReview")}</p>}
        <small>{t("orvane:currentThreshold", { value: value ?? Number(DEFAULT_TEXT), currency: saved ?? DEFAULT_CURRENCY })}</small>
      </div>
      <form onSubmit={submit}>
        <label className="ov-sr-only" htmlFor="ov-threshold">
          {t("orvane:thresholdTitle")}
        </label>
        <input id="ov-threshold" type="number" min={0} step={0.01} required value={text} onChange={(event) => setText(event.target.value)} />
        <select
          aria-label={t("orvane:currency")}
          value={currency}
          onChange={(event) => isThresholdCurrency(event.target.value) && setCurrency(event.target.value)}
        >
          {CURRENCIES.map((code) => (
            <option key={code} value={code}>
              {code}
            </option>
          ))}
        </select>
        <Button type="submit" unavailable={busy}>
          {t("orvane:apply")}
        </Button>
      </form>
    </section>
  );
}
