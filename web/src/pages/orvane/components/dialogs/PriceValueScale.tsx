import { useId, useState } from "react";
import { Tip } from "@/components/ui/tooltip";
import { currentLocale, t } from "@/i18n";
import { buildPriceDistribution, convertPrice, makePriceScale, type DisplayCurrency, type PricePoint } from "../../lib/market/price-distribution";
import type { PriceEstimate } from "../../lib/ledger/types";

export interface AskingPrice {
  amount: number;
  currency: DisplayCurrency;
}

export interface PriceValueScaleProps {
  estimate: PriceEstimate;
  askingPrice?: AskingPrice;
}

const DEFAULT_RATE_TEXT = "100";
const DEFAULT_CURRENCY: DisplayCurrency = "WSS";
const CURRENCY_CHOICES: DisplayCurrency[] = ["WSS", "HR"];
const MAX_FRACTION_DIGITS = 4;
const RATE_MINIMUM = "0.0001";
/** Points are staggered over three rows so close asks stay apart. */
const POINT_TOP_PX = 26;
const POINT_ROW_PX = 15;
const POINT_ROWS = 3;

const format = (value: number) => value.toLocaleString(currentLocale(), { maximumFractionDigits: MAX_FRACTION_DIGITS });
const positiveFinite = (value: number) => Number.isFinite(value) && value > 0;

function pointLabel(point: PricePoint, currency: DisplayCurrency): string {
  const parts = [t("orvane:priceScale.listingAsk", { amount: format(point.amount), currency: point.currency })];
  if (point.currency !== currency) parts.push(`≈ ${format(point.value)} ${currency}`);
  return [...parts, ...point.differences].join(" · ");
}

/** The asking-price guide: the asks the valuation selected, plotted on one display currency. */
export function PriceValueScale({ estimate, askingPrice }: PriceValueScaleProps) {
  const groups = estimate.market?.valuation?.prices ?? [];
  const [currency, setCurrency] = useState<DisplayCurrency>(() => (groups.length === 1 ? groups[0]!.currency : DEFAULT_CURRENCY));
  const [rateText, setRateText] = useState(DEFAULT_RATE_TEXT);
  const [activeId, setActiveId] = useState<string>();
  const selectId = useId();
  const rateId = useId();

  const rate = Number(rateText);
  const distribution = buildPriceDistribution(estimate, currency, rate);
  const ask = askingPrice && convertPrice(askingPrice.amount, askingPrice.currency, currency, rate);
  const scale =
    !distribution.incomplete && distribution.median !== undefined
      ? makePriceScale(
          distribution.points.map((point) => point.value),
          ask,
        )
      : undefined;
  const needsConversion =
    groups.length > 0 &&
    (distribution.mixedCurrencies ||
      groups.some((group) => group.currency !== currency) ||
      (askingPrice !== undefined && positiveFinite(askingPrice.amount) && askingPrice.currency !== currency));
  const rateValid = distribution.rateValid && (!needsConversion || positiveFinite(rate));
  const active = distribution.points.find((point) => point.id === activeId);
  const at = (value: number) => `${scale!.position(value)}%`;
  const band = (kind: string, start: number, end: number) => (
    <span className={`ov-value-band ${kind}`} style={{ left: at(start), width: `${Math.max(0, scale!.position(end) - scale!.position(start))}%` }} />
  );

  return (
    <section className="ov-value-scale" aria-label={t("orvane:priceScale.title")}>
      <div className="ov-value-heading">
        {scale && rateValid ? (
          <div>
            <span>{t("orvane:priceScale.reference")}</span>
            <strong>
              {format(distribution.median!)} {currency}
            </strong>
            <span>{t("orvane:priceScale.sample", { count: distribution.points.length })}</span>
          </div>
        ) : rateValid ? (
          <p className="ov-value-empty">{t(distribution.incomplete ? "orvane:priceScale.incomplete" : "orvane:priceScale.noReference")}</p>
        ) : null}
        {groups.length > 0 && (
          <label className="ov-value-unit" htmlFor={selectId}>
            {t("orvane:priceScale.currency")}{" "}
            <select id={selectId} value={currency} onChange={(event) => setCurrency(event.target.value as DisplayCurrency)}>
              {CURRENCY_CHOICES.map((choice) => (
                <option key={choice} value={choice}>
                  {choice}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      {needsConversion && (
        <details className="ov-value-rate">
          <summary>{t("orvane:priceScale.assumedRate", { rate: rateValid ? format(rate) : "—" })}</summary>
          <label htmlFor={rateId}>
            {t("orvane:priceScale.rate")}
            <input id={rateId} type="number" min={RATE_MINIMUM} step="any" value={rateText} onChange={(event) => setRateText(event.target.value)} />
          </label>
          <small>{t("orvane:priceScale.displayOnly")}</small>
        </details>
      )}
      {!rateValid && (
        <p className="ov-value-warning" role="alert">
          {t("orvane:priceScale.invalidRate")}
        </p>
      )}
      {scale && rateValid && (
        <>
          {distribution.separatedCurrencies && <p className="ov-value-warning">{t("orvane:priceScale.separated")}</p>}
          <div className="ov-value-chart" role="group" aria-label={t("orvane:priceScale.chart")}>
            <div className="ov-value-segment-labels" aria-hidden="true">
              <span>{t("orvane:priceScale.lower")}</span>
              <span>{t("orvane:priceScale.middle")}</span>
              <span>{t("orvane:priceScale.higher")}</span>
            </div>
            <div className="ov-value-track">
              {band("ov-value-low", distribution.low!, distribution.q1!)}
              {band("ov-value-middle", distribution.q1!, distribution.q3!)}
              {band("ov-value-high", distribution.q3!, distribution.high!)}
              <span className="ov-value-reference-marker" aria-hidden="true" style={{ left: at(distribution.median!) }} />
              {distribution.points.map((point, index) => {
                const label = pointLabel(point, currency);
                return (
                  <Tip key={point.id} label={label} className="ov-value-tooltip">
                    <button
                      type="button"
                      className={`ov-value-point${point.currency === "HR" ? " ov-value-point-hr" : ""}`}
                      aria-label={label}
                      aria-pressed={point.id === activeId}
                      style={{ left: at(point.value), top: `${POINT_TOP_PX + (index % POINT_ROWS) * POINT_ROW_PX}px` }}
                      onClick={() => setActiveId(point.id === activeId ? undefined : point.id)}
                    />
                  </Tip>
                );
              })}
              {ask !== undefined && (
                <span className="ov-value-ask-marker" aria-hidden="true" style={{ left: at(ask) }}>
                  ▼
                </span>
              )}
            </div>
          </div>
          <div className="ov-value-ticks">
            <span>
              {format(scale.low)} {currency}
            </span>
            <span>{t(scale.logarithmic ? "orvane:priceScale.log" : "orvane:priceScale.linear")}</span>
            <span>
              {format(scale.high)} {currency}
            </span>
          </div>
          <div className="ov-value-legend">
            <span>◆ {t("orvane:priceScale.referenceMarker")}</span>
            <span>● {t("orvane:priceScale.listingMarkers")}</span>
            {ask !== undefined && (
              <strong>
                <span aria-hidden="true">▼ </span>
                {t("orvane:priceScale.yourAsk", { amount: format(ask), currency })}
              </strong>
            )}
          </div>
          {active && (
            <p className="ov-value-point-detail" role="status">
              {pointLabel(active, currency)}
            </p>
          )}
          <p className="ov-value-help">{t("orvane:priceScale.help")}</p>
        </>
      )}
      {groups.length > 0 && (
        <details className="ov-value-evidence">
          <summary>{t("orvane:priceScale.evidence")}</summary>
          {groups.length > 1 && <p>{t("orvane:priceScale.differentGroups")}</p>}
          {groups.map((group) => (
            <section key={group.currency}>
              <small>{t("orvane:priceScale.sourceGroup", { currency: group.currency })}</small>
              <p>{t("orvane:market.median", { value: group.median, currency: group.currency, count: group.count })}</p>
              <p>{t("orvane:market.askingRange", { low: group.low, high: group.high, currency: group.currency })}</p>
            </section>
          ))}
          {distribution.points.length > 0 && <p>{t("orvane:priceScale.differenceDirection")}</p>}
          <ul>
            {distribution.points.map((point) => (
              <li key={point.id}>{pointLabel(point, currency)}</li>
            ))}
          </ul>
        </details>
      )}
    </section>
  );
}
