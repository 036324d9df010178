import { useId, useMemo, useState, type ReactNode } from "react";
import { currentLocale, t } from "@/i18n";
import {
  calculateCorruptionExpectation,
  cleanValueNeedsReview,
  plainFigure,
  requiredFields,
  seedAssumptions,
  type CorruptionAssumptions,
  type CorruptionValueField,
} from "../../lib/corruption/corruption-calculator";
import { summarizeCorruptionMarket, type CorruptionCurrencySummary, type CorruptionMarketCohort } from "../../lib/corruption/corruption-market";
import { CORRUPTION_RULES, corruptionModel } from "../../lib/corruption/corruption-model";
import { corruptionTargets } from "../../lib/corruption/corruption-targets";
import { formatPrice } from "../../lib/corruption/price-format";
import type { InventoryItem, PriceEstimate } from "../../lib/ledger/types";
import { CorruptionTargets } from "./CorruptionTargets";
import { MarketListingLink, ZarnLink } from "../MarketListingLink";

export interface CorruptionAnalysisProps {
  item: InventoryItem;
  estimate: PriceEstimate;
  seasonId: string;
}

type Cohorts = Pick<CorruptionCurrencySummary, "corrupted" | "clean" | "modifier" | "sockets">;
const COHORT_ORDER: readonly (keyof Cohorts)[] = ["corrupted", "clean", "modifier", "sockets"];
const OUTCOMES = ["modifier", "sockets"] as const;

const percent = (probability: number) => Math.round(probability * 100);
const price = (value: number, currency: string) => ({ value: formatPrice(value), currency });

/** The cohorts of a currency that are present, in the panel's order. */
const cohortsOf = (summary: Cohorts): CorruptionMarketCohort[] => COHORT_ORDER.flatMap((name) => (summary[name] === undefined ? [] : [summary[name]]));

function CohortStatistics({ cohort, currency }: { cohort: CorruptionMarketCohort; currency: string }) {
  const { posterior } = cohort;
  return (
    <div className="ov-corruption-statistics">
      <p>
        {t("orvane:corruption.market.sample", {
          count: cohort.count,
          low: formatPrice(cohort.low),
          high: formatPrice(cohort.high),
          currency,
        })}
      </p>
      <p>{t("orvane:corruption.market.confidence", { confidence: t(`orvane:market.confidence.${cohort.confidence}`) })}</p>
      {posterior !== undefined && (
        <p>
          {t("orvane:corruption.market.credibleInterval", {
            probability: percent(posterior.probability),
            low: formatPrice(posterior.low),
            high: formatPrice(posterior.high),
            currency,
          })}
        </p>
      )}
    </div>
  );
}

function CurrencyEvidence({ summary, canAddSockets }: { summary: CorruptionCurrencySummary; canAddSockets: boolean }) {
  const { currency, corrupted, clean } = summary;
  const cohorts = cohortsOf(summary);
  const reasons = [...new Set(cohorts.flatMap((cohort) => cohort.reasons))];
  const ids = [...new Set(cohorts.flatMap((cohort) => cohort.selectedIds))];
  return (
    <section className="ov-corruption-currency-evidence">
      <h4>{currency}</h4>
      {corrupted && (
        <>
          <h5>{t("orvane:corruption.market.corruptedMedian")}</h5>
          <CohortStatistics cohort={corrupted} currency={currency} />
        </>
      )}
      {clean && (
        <>
          <h5>{t("orvane:corruption.market.cleanMedian", price(clean.median, currency))}</h5>
          <CohortStatistics cohort={clean} currency={currency} />
        </>
      )}
      {currency === "WSS" && summary.breakEvenSurvivor !== undefined && (
        <p className="ov-corruption-break-even">
          {t("orvane:corruption.market.breakEven", { value: formatPrice(summary.breakEvenSurvivor) })}
          <small>{t("orvane:corruption.market.breakEvenAssumptions")}</small>
        </p>
      )}
      <div className="ov-corruption-outcomes">
        {OUTCOMES.map((outcome) => {
          const cohort = summary[outcome];
          const missing = outcome === "sockets" && !canAddSockets ? "not-socketable" : outcome;
          return (
            <div key={outcome}>
              <h5>{t(`orvane:corruption.market.outcomes.${outcome}`)}</h5>
              {cohort ? (
                <>
                  <p>{t("orvane:corruption.market.outcomeMedian", price(cohort.median, currency))}</p>
                  <CohortStatistics cohort={cohort} currency={currency} />
                </>
              ) : (
                <p>{t(`orvane:corruption.market.missing.${missing}`)}</p>
              )}
            </div>
          );
        })}
      </div>
      {reasons.length > 0 && (
        <ul className="ov-estimate-reasons">
          {reasons.map((reason) => (
            <li key={reason}>{t(`orvane:corruption.market.reasons.${reason}`)}</li>
          ))}
        </ul>
      )}
      {ids.length > 0 && (
        <>
          <h5>{t("orvane:corruption.market.selectedListings")}</h5>
          <ul className="ov-corruption-links">
            {ids.map((id) => (
              <li key={id}>
                <MarketListingLink id={id} />
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

/** A toggle button and the region it opens; the region's content exists only while it is open. */
function Disclosure({ label, open, onToggle, children }: { label: string; open: boolean; onToggle: () => void; children: ReactNode }) {
  const region = useId();
  return (
    <div className="ov-corruption-disclosure">
      <button type="button" className="ov-corruption-toggle" aria-expanded={open} aria-controls={region} onClick={onToggle}>
        {label}
      </button>
      <div id={region} role="region" aria-label={label} hidden={!open}>
        {open && children}
      </div>
    </div>
  );
}

const readInput = (text: string): number | null => (text === "" ? null : Number(text));

/** Whether to corrupt the item or sell it clean, from its saved market check and the user's own outcome values. */
export function CorruptionAnalysis({ item, estimate, seasonId }: CorruptionAnalysisProps) {
  const [assumptions, setAssumptions] = useState<CorruptionAssumptions>(() => seedAssumptions(estimate));
  const [evidenceOpen, setEvidenceOpen] = useState(false);
  const [calculatorOpen, setCalculatorOpen] = useState(false);
  // Staleness is judged when the inputs change, not again while the panel stays open.
  const summary = useMemo(() => summarizeCorruptionMarket(item, estimate, seasonId, Date.now()), [item, estimate, seasonId]);
  const guidance = useMemo(() => corruptionTargets(item, seasonId), [item, seasonId]);
  const model = corruptionModel(item, seasonId);
  const title = t("orvane:corruption.title");
  const source = (
    <p>
      <ZarnLink url={CORRUPTION_RULES.sourceUrl}>{t("orvane:corruption.source")}</ZarnLink>
    </p>
  );

  if (!model.eligible) {
    return (
      <section className="ov-corruption-analysis" aria-label={title}>
        <h3>{title}</h3>
        <p>{t(`orvane:corruption.exclusions.${model.reason}`)}</p>
        {source}
      </section>
    );
  }

  const { probabilities } = model;
  const calculation = calculateCorruptionExpectation(model, assumptions);
  const posterior = summary.currencies.some((currency) => cohortsOf(currency).some((cohort) => cohort.posterior !== undefined));
  const checkedAt = new Intl.DateTimeFormat(currentLocale(), { dateStyle: "medium", timeStyle: "short" }).format(summary.fetchedAt);
  const setField = (field: CorruptionValueField, text: string) => setAssumptions((current) => ({ ...current, [field]: readInput(text) }));

  return (
    <section className="ov-corruption-analysis" aria-label={title}>
      <h3>{title}</h3>
      <CorruptionTargets guidance={guidance} currencies={summary.currencies} />
      {summary.currencies.length > 0 && (
        <div className="ov-corruption-market">
          {summary.currencies.map(({ currency, corrupted, clean }) => (
            <section key={currency} className="ov-corruption-currency" aria-label={t("orvane:corruption.market.currency", { currency })}>
              <h4>{t("orvane:corruption.market.corruptedMedian")}</h4>
              {corrupted ? (
                <>
                  <strong className="ov-corruption-median">{`${formatPrice(corrupted.median)} ${currency}`}</strong>
                  <p className="ov-corruption-statistics">
                    {t("orvane:corruption.targets.sample", {
                      count: corrupted.count,
                      confidence: t(`orvane:market.confidence.${corrupted.confidence}`),
                    })}
                  </p>
                </>
              ) : (
                <p>{t("orvane:corruption.market.missing.corrupted")}</p>
              )}
              <div className="ov-corruption-clean">
                <p>{clean ? t("orvane:corruption.market.cleanMedian", price(clean.median, currency)) : t("orvane:corruption.market.missing.clean")}</p>
              </div>
            </section>
          ))}
        </div>
      )}
      <Disclosure label={t("orvane:corruption.market.evidence")} open={evidenceOpen} onToggle={() => setEvidenceOpen((open) => !open)}>
        <p>{t("orvane:corruption.help")}</p>
        <p>{t("orvane:corruption.market.survivorCaveat")}</p>
        <p>{t("orvane:corruption.market.checkedAt", { time: checkedAt })}</p>
        <p>{t("orvane:corruption.market.excluded", { count: summary.excludedCount })}</p>
        {posterior && (
          <>
            <p>{t("orvane:corruption.market.posteriorMethod")}</p>
            <p>{t("orvane:corruption.market.posteriorCaveat")}</p>
          </>
        )}
        {summary.currencies.map((currency) => (
          <CurrencyEvidence key={currency.currency} summary={currency} canAddSockets={probabilities.sockets > 0} />
        ))}
      </Disclosure>
      <Disclosure label={t("orvane:corruption.advanced")} open={calculatorOpen} onToggle={() => setCalculatorOpen((open) => !open)}>
        <p>
          {t("orvane:corruption.odds", {
            brick: percent(probabilities.brick),
            modifier: percent(probabilities.modifier),
            sockets: percent(probabilities.sockets),
          })}
        </p>
        <p>{t("orvane:corruption.assumptions")}</p>
        {cleanValueNeedsReview(estimate) && <p className="ov-notice">{t("orvane:corruption.cleanValueReview")}</p>}
        <div className="ov-corruption-inputs">
          {requiredFields(probabilities).map((field) => (
            <label key={field}>
              {`${t(`orvane:corruption.fields.${field}`)} (${assumptions.currency})`}
              <input
                type="number"
                min={0}
                step="any"
                // A number, so that a text still being typed ("1.0") that reads as the stored value is left as it stands.
                value={assumptions[field] ?? ""}
                onChange={(event) => setField(field, event.target.value)}
              />
            </label>
          ))}
        </div>
        <div className="ov-corruption-result" role="status" aria-live="polite">
          {calculation.status === "complete" ? (
            <>
              <p>
                <strong>{t("orvane:corruption.net", { value: plainFigure(calculation.netAfterCost), currency: calculation.currency })}</strong>
              </p>
              <p>{t("orvane:corruption.delta", { value: plainFigure(calculation.deltaVsClean), currency: calculation.currency })}</p>
              <small>{t("orvane:corruption.scenarioOnly")}</small>
            </>
          ) : (
            <p>{t("orvane:corruption.incomplete")}</p>
          )}
        </div>
      </Disclosure>
      {source}
    </section>
  );
}
