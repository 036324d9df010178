import { t } from "@/i18n";
import { prepareMarketEstimate } from "../../lib/market/prepare-market-estimate";
import type { InventoryItem, PriceEstimate } from "../../lib/ledger/types";
import { PriceValueScale, type AskingPrice } from "./PriceValueScale";

const NO_PRICE = "—";
const REASON_SEPARATOR = " · ";
/** The difference key that marks a charm listing with another skill tree. */
const SKILL_TREE_KEY = "skiller-tree";

const amount = (value: number) => value.toFixed(2);

/** The short price of a saved estimate, re-checked against the item: per currency, low–high. */
export function priceLabel(saved?: PriceEstimate, item?: InventoryItem): string {
  if (saved === undefined) return NO_PRICE;
  const estimate = prepareMarketEstimate(saved, item);
  const valuation = estimate.market?.valuation;
  if (valuation !== undefined) {
    if (valuation.prices.length === 0) return NO_PRICE;
    return valuation.prices.map((price) => `${amount(price.low)}${price.high !== price.low ? `–${amount(price.high)}` : ""} ${price.currency}`).join(" · ");
  }
  if (estimate.status === "unpriced" || estimate.low === undefined) return NO_PRICE;
  return `${amount(estimate.low)}${estimate.high !== undefined ? `–${amount(estimate.high)}` : ""} ${estimate.currency}`;
}

export interface ValuationDetailsProps {
  estimate: PriceEstimate;
  item?: InventoryItem;
  askingPrice?: AskingPrice;
}

/** The valuation summary of a saved check: basis, confidence, the asking-price guide and where the evidence came from. */
export function ValuationDetails({ estimate: saved, item, askingPrice }: ValuationDetailsProps) {
  const estimate = prepareMarketEstimate(saved, item);
  const valuation = estimate.market?.valuation;
  const valuationReasons = new Set(valuation?.reasons ?? []);
  const otherReasons = estimate.reasons.filter((reason) => !valuationReasons.has(reason)).join(REASON_SEPARATOR);
  const noSameSkill =
    valuation?.method === "none" &&
    (estimate.market?.listings ?? []).some((listing) => listing.comparison?.differences.some((difference) => difference.key === SKILL_TREE_KEY));
  const samples = valuation ? valuation.prices.reduce((sum, price) => sum + price.count, 0) : (estimate.samples ?? NO_PRICE);

  return (
    <div className="ov-evidence">
      {valuation ? (
        <>
          <p className="ov-estimate-basis">
            <strong>{t(`orvane:market.basis.${valuation.method}`)}</strong>{" "}
            <span className={`ov-badge ${valuation.confidence === "high" ? "success" : "review"}`}>
              {t("orvane:market.comparisonConfidence", {
                confidence: t(`orvane:market.confidence.${valuation.confidence}`),
              })}
            </span>
          </p>
          <PriceValueScale estimate={estimate} askingPrice={askingPrice} />
          {noSameSkill && <p>{t("orvane:priceScale.noSameSkill")}</p>}
          {valuation.reasons.length > 0 && (
            <details className="ov-value-explanation">
              <summary>{t("orvane:priceScale.details")}</summary>
              <p>{t("orvane:market.comparisonHelp")}</p>
              <ul className="ov-estimate-reasons">
                {valuation.reasons.map((reason, index) => (
                  <li key={index}>{reason}</li>
                ))}
              </ul>
              {otherReasons && <p>{otherReasons}</p>}
            </details>
          )}
        </>
      ) : (
        <p>
          <strong>{priceLabel(estimate)}</strong>
          {estimate.market && <> {t("orvane:market.legacyAnalysis")}</>}
        </p>
      )}
      <p>{t("orvane:evidence", { samples, source: estimate.source, window: estimate.window })}</p>
      <p>
        {t("orvane:checkedAt")} {new Date(estimate.fetchedAt).toLocaleString()}
      </p>
      {!valuation && otherReasons && <p>{otherReasons}</p>}
    </div>
  );
}
