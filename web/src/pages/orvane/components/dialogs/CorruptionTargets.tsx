import { t } from "@/i18n";
import { corruptionOption } from "@/game/market/corruption-options";
import type { CorruptionCurrencySummary, CorruptionMarketTarget } from "../../lib/corruption/corruption-market";
import type { CorruptionTargetTip, CorruptionTargets as TargetGuidance, TargetKind } from "../../lib/corruption/corruption-targets";
import { formatPrice } from "../../lib/corruption/price-format";

export interface CorruptionTargetsProps {
  guidance: TargetGuidance;
  currencies: readonly CorruptionCurrencySummary[];
}

/** Targets shown as rows per currency; the rest wait in a closed disclosure. */
const SHOWN_TARGETS = 3;
/** A cohort smaller than this is thin evidence. */
const THIN_BELOW = 3;
const SOCKETS = "item_numsockets";
const PERCENT_KINDS: ReadonlySet<TargetKind> = new Set(["fcr", "ias", "damage", "mf", "frw"]);
const SINGLE_RESISTANCES: ReadonlySet<string> = new Set(["fireresist", "coldresist", "lightresist", "poisonresist"]);
const MINUS = "\u2212";

const tipValue = (value: number, kind: TargetKind): string => `${value}${PERCENT_KINDS.has(kind) ? "%" : ""}`;

function tipLabel(tip: CorruptionTargetTip): string {
  if (tip.kind === "sockets") {
    return tip.value === undefined ? t("orvane:corruption.targets.unknownSockets") : t("orvane:corruption.targets.sockets", { count: tip.value });
  }
  const stat = t(`orvane:corruption.targets.stats.${tip.kind}`);
  return tip.value === undefined ? stat : t("orvane:corruption.targets.bonus", { value: tipValue(tip.value, tip.kind), stat });
}

function modifierLabel(names: readonly string[]): string {
  const distinct = [...new Set(names)];
  const shown = distinct.filter(
    (name) => !(name === "dmg%" && distinct.includes("maxdamage_percent")) && !(SINGLE_RESISTANCES.has(name) && distinct.includes("all_resist")),
  );
  return shown.map((name) => corruptionOption(name).label).join(" + ");
}

const isSocketTarget = (target: CorruptionMarketTarget): boolean => target.corruptionRolls.length === 1 && target.corruptionRolls[0] === SOCKETS;

function targetLabel(target: CorruptionMarketTarget): string {
  return isSocketTarget(target) && target.sockets !== undefined
    ? t("orvane:corruption.targets.sockets", { count: target.sockets })
    : modifierLabel(target.corruptionRolls);
}

function premiumText(premium: number): string {
  return `${premium < 0 ? MINUS : "+"}${formatPrice(Math.abs(premium))}`;
}

const maximumMark = () => <span className="ov-corruption-max">{t("orvane:corruption.targets.maximum")}</span>;

function TargetRow({ target, currency, socketMaximum }: { target: CorruptionMarketTarget; currency: string; socketMaximum?: number }) {
  const label = targetLabel(target);
  const atMaximum = isSocketTarget(target) && socketMaximum !== undefined && target.sockets === socketMaximum;
  const maximum = t("orvane:corruption.targets.maximum");
  const { cohort } = target;
  return (
    <article className="ov-corruption-target-row" aria-label={atMaximum ? `${label} ${maximum}` : label}>
      <div className="ov-corruption-target-heading">
        <strong>
          <bdi>{label}</bdi>
          {atMaximum && <> {maximumMark()}</>}
        </strong>
        <strong className="ov-corruption-target-price">{`${formatPrice(cohort.median)} ${currency}`}</strong>
      </div>
      <div className="ov-corruption-target-meta">
        <span className="ov-corruption-confidence">
          {t("orvane:corruption.targets.sample", {
            count: cohort.count,
            confidence: t(`orvane:market.confidence.${cohort.confidence}`),
          })}
        </span>
        {cohort.count < THIN_BELOW && <span className="ov-corruption-thin">{t("orvane:corruption.targets.thin")}</span>}
        <span>
          {target.premium === undefined
            ? t("orvane:corruption.targets.missingClean", { currency })
            : t("orvane:corruption.targets.premium", { value: premiumText(target.premium), currency })}
        </span>
      </div>
    </article>
  );
}

/** What to aim for when corrupting: the item's gameplay targets and the asks seen for each outcome. */
export function CorruptionTargets({ guidance, currencies }: CorruptionTargetsProps) {
  const { tips, socketMaximum } = guidance;
  const observed = currencies.filter((summary) => summary.targets.length > 0);
  const modifierTargets = observed.some((summary) => summary.targets.some((target) => !isSocketTarget(target)));
  const title = t("orvane:corruption.targets.title");
  const gameplay = t("orvane:corruption.targets.gameplay");
  const observedTitle = t("orvane:corruption.targets.observed");
  const row = (target: CorruptionMarketTarget, currency: string, index: number) => (
    <TargetRow key={`${target.key}:${index}`} target={target} currency={currency} socketMaximum={socketMaximum} />
  );

  return (
    <section className="ov-corruption-targets" aria-label={title}>
      <h4>{title}</h4>
      <section className="ov-corruption-gameplay" aria-label={gameplay}>
        <h5>{gameplay}</h5>
        {tips.length === 0 ? (
          <p>{t("orvane:corruption.targets.noGuidance")}</p>
        ) : (
          <ul className="ov-corruption-tips">
            {tips.map((tip) => (
              <li key={tip.kind}>
                <strong>{tipLabel(tip)}</strong>
                {tip.kind === "sockets" && tip.value !== undefined && <> {maximumMark()}</>}
                {tip.total !== undefined && (
                  <span className="ov-corruption-tip-total">{t("orvane:corruption.targets.total", { value: tipValue(tip.total, tip.kind) })}</span>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="ov-corruption-observed" aria-label={observedTitle}>
        <h5>{observedTitle}</h5>
        {observed.length === 0 ? (
          <p className="ov-corruption-target-note">{t("orvane:corruption.targets.noPrices")}</p>
        ) : (
          <div className="ov-corruption-target-currencies">
            {observed.map(({ currency, targets }) => (
              <section key={currency} aria-label={t("orvane:corruption.targets.currency", { currency })}>
                <h6>{currency}</h6>
                {targets.slice(0, SHOWN_TARGETS).map((target, index) => row(target, currency, index))}
                {targets.length > SHOWN_TARGETS && (
                  <details className="ov-corruption-target-more">
                    <summary>{t("orvane:corruption.targets.more", { count: targets.length - SHOWN_TARGETS })}</summary>
                    {targets.slice(SHOWN_TARGETS).map((target, index) => row(target, currency, index + SHOWN_TARGETS))}
                  </details>
                )}
              </section>
            ))}
          </div>
        )}
      </section>
      <details className="ov-corruption-target-details">
        <summary>{t("orvane:corruption.targets.details")}</summary>
        <p>{t("orvane:corruption.targets.gameplayHelp")}</p>
        {tips.length > 0 && (
          <ul>
            {tips.map((tip) => (
              <li key={tip.kind}>
                <strong>{`${tipLabel(tip)}:`}</strong> {t(`orvane:corruption.targets.reasons.${tip.reason}`)}
              </li>
            ))}
          </ul>
        )}
        {observed.length > 0 && (
          <>
            <p>{t("orvane:corruption.targets.ranking")}</p>
            <p>{t("orvane:corruption.targets.caveat")}</p>
            {modifierTargets && <p>{t("orvane:corruption.targets.uncertainRoll")}</p>}
            {observed.flatMap(({ currency, targets }) =>
              targets
                .filter((target) => target.cohort.reasons.length > 0)
                .map((target, index) => (
                  <div key={`${currency}:${target.key}:${index}`}>
                    <strong>
                      {`${currency} · `}
                      <bdi>{targetLabel(target)}</bdi>
                    </strong>
                    <ul className="ov-estimate-reasons">
                      {target.cohort.reasons.map((reason) => (
                        <li key={reason}>{t(`orvane:corruption.market.reasons.${reason}`)}</li>
                      ))}
                    </ul>
                  </div>
                )),
            )}
          </>
        )}
      </details>
    </section>
  );
}
