import { useState } from "react";
import { t } from "@/i18n";
import { cn } from "@/lib/utils";
import { validAuthUrl } from "../../lib/connection/manual-sign-in";
import { prepareMarketEstimate } from "../../lib/market/prepare-market-estimate";
import { listingAsk, shownListings, showsNoMatches, type ShownListing } from "../../lib/market/price-result";
import type { InventoryItem, MarketEvidence, MarketPriceSummary, PriceEstimate } from "../../lib/ledger/types";
import { CorruptionAnalysis } from "./CorruptionAnalysis";
import { FilledText } from "../FilledText";
import { ZarnLink } from "../MarketListingLink";
import { ModalDialog } from "../ModalDialog";
import { ValuationDetails } from "./ValuationDetails";
import { Button } from "../Button";

const SEPARATOR = " · ";
const MATCH_MARK = "● ";
const NO_VALUE = "—";

const market = (key: string, values?: Record<string, unknown>) => t(`orvane:market.${key}`, values);

export interface PriceResultProps {
  name: string;
  estimate: PriceEstimate;
  onClose: () => void;
  onCreate?: () => void;
  onRefineSearch?: () => void;
  refineSearchDisabled?: boolean;
  /** Only while it is still the priced revision of the item. */
  item?: InventoryItem;
  seasonId?: string;
}

/** One saved price check explained from the ledger alone: opening it asks the market nothing. */
export function PriceResult({ name, estimate: saved, onClose, onCreate, onRefineSearch, refineSearchDisabled = false, item, seasonId }: PriceResultProps) {
  // Kept once set: a later successful opening does not hide an earlier failure.
  const [linkFailed, setLinkFailed] = useState(false);
  // The current comparison safeguards apply to every section; the saved estimate itself is left as it is.
  const estimate = prepareMarketEstimate(saved, item);
  const evidence = estimate.market;

  return (
    <ModalDialog title={<FilledText textKey="orvane:market.resultTitle" name="name" value={name} />} description={market("savedNotice")} onClose={onClose}>
      <ValuationDetails estimate={estimate} item={item} />
      {onRefineSearch && (
        <Button type="button" unavailable={refineSearchDisabled} onClick={() => !refineSearchDisabled && onRefineSearch()}>
          {t("orvane:affixSearch.refine")}
        </Button>
      )}
      {onCreate && (
        <button type="button" className="ov-primary" onClick={onCreate}>
          {t("orvane:listing.review")}
        </button>
      )}
      {evidence && (
        <>
          {evidence.affixSearch && <SavedAffixSearch labels={evidence.affixSearch.labels} keys={evidence.affixSearch.keys.length} />}
          {showsNoMatches(estimate) && <p className="ov-notice">{market("noMatches")}</p>}
          <div className="ov-price-summary">
            <Counter value={String(evidence.valid)} caption={market("broadMatches")} />
            <Counter value={String(evidence.matching)} caption={market("closestMatches")} />
            <Counter value={`${evidence.received} / ${evidence.total}`} caption={market("pageSample")} />
          </div>
          <p>{market("groupHelp")}</p>
          {evidence.truncated && <p className="ov-notice">{market("truncated")}</p>}
          {item && seasonId !== undefined && <CorruptionAnalysis key={`${item.id}:${saved.fetchedAt}`} item={item} estimate={estimate} seasonId={seasonId} />}
          <h3>{market("groups")}</h3>
          <VariantGroups groups={evidence.groups} />
          {evidence.rolls.length > 0 && <RollBreakdown rolls={evidence.rolls} />}
          <h3>{market("savedListings")}</h3>
          <div className="ov-comparables">
            {shownListings(evidence).map((shown) => (
              <SavedListing key={shown.index} shown={shown} onOpenFailed={() => setLinkFailed(true)} />
            ))}
          </div>
          {linkFailed && <p role="alert">{market("linkError")}</p>}
        </>
      )}
    </ModalDialog>
  );
}

function SavedAffixSearch({ labels, keys }: { labels: readonly string[]; keys: number }) {
  const title = t("orvane:affixSearch.saved");
  return (
    <section className="ov-affix-evidence" aria-label={title}>
      <strong>{title}</strong>
      {keys > 0 ? (
        <>
          <ul>
            {labels.map((label, index) => (
              <li key={index}>
                <bdi>{label}</bdi>
              </li>
            ))}
          </ul>
          <p>{t("orvane:affixSearch.presence")}</p>
        </>
      ) : (
        <p>{t("orvane:affixSearch.baseOnly")}</p>
      )}
    </section>
  );
}

function Counter({ value, caption }: { value: string; caption: string }) {
  return (
    <div>
      <strong>{value}</strong>
      <small>{caption}</small>
    </div>
  );
}

const groupNumber = (value: number) => value.toLocaleString();

function VariantGroups({ groups }: { groups: MarketEvidence["groups"] }) {
  return (
    <div className="ov-market-groups">
      {groups.map((group, index) => (
        <section key={index} className={cn(group.matching && "ov-matching")}>
          <strong>
            {market(group.matching ? "matchesYours" : "otherVariant")}
            {SEPARATOR}
            {group.count}
          </strong>
          <p>
            <bdi>{group.label}</bdi>
          </p>
          {group.prices.length === 0 ? (
            <small>{market("notesOnly")}</small>
          ) : (
            group.prices.map((price) => (
              <div key={price.currency}>
                <div className="ov-price">
                  {groupNumber(price.low)}–{groupNumber(price.high)} {price.currency}
                </div>
                <small>{market("median", { value: price.median, currency: price.currency, count: price.count })}</small>
              </div>
            ))
          )}
        </section>
      ))}
    </div>
  );
}

const priceRange = (price: MarketPriceSummary) => `${price.low}–${price.high} ${price.currency}`;

function rollLine(roll: MarketEvidence["rolls"][number]): string {
  let line = market("yourRoll", { value: roll.ownValue ?? NO_VALUE });
  if (roll.rangeKind !== "unverified" && roll.min !== undefined && roll.max !== undefined) line += `${SEPARATOR}[${roll.min}–${roll.max}]`;
  if (roll.rangeKind === "combined") line += SEPARATOR + t("orvane:inspection.combinedRange");
  if (roll.rangeKind === "unverified") line += SEPARATOR + t("orvane:inspection.unverifiedRange");
  return line;
}

function RollBreakdown({ rolls }: { rolls: MarketEvidence["rolls"] }) {
  return (
    <details className="ov-roll-breakdown">
      <summary>{market("rollBreakdown")}</summary>
      <p>{market("rollHelp")}</p>
      {rolls.map((roll, index) => (
        <section key={index}>
          <strong>
            <bdi>{roll.label}</bdi>
          </strong>
          <small>{rollLine(roll)}</small>
          {roll.rangeNote !== undefined && <p>{roll.rangeNote}</p>}
          <div className="ov-roll-values">
            {roll.values.map((value, valueIndex) => (
              <div key={valueIndex}>
                <b>{value.value}</b>
                <span>{market("listingCount", { count: value.count })}</span>
                {value.prices.map((price) => (
                  <small key={price.currency}>{priceRange(price)}</small>
                ))}
              </div>
            ))}
          </div>
        </section>
      ))}
    </details>
  );
}

function SavedListing({ shown: { listing, selected, badge }, onOpenFailed }: { shown: ShownListing; onOpenFailed: () => void }) {
  const ask = listingAsk(listing);
  const differences = listing.comparison?.differences ?? [];
  return (
    <details className={cn(selected && "ov-selected-comparable")}>
      <summary>
        {listing.matches && MATCH_MARK}
        {ask === null ? market("notesOnly") : <bdi>{ask}</bdi>}
        {listing.amount !== undefined && listing.priceText !== "" && (
          <small>
            {" "}
            <bdi>{listing.priceText}</bdi>
          </small>
        )}
        {badge && <span className={cn("ov-badge", selected && "success")}>{market(badge)}</span>}{" "}
        <small>{listing.matches ? market("matchesYours") : listing.differences.join(SEPARATOR)}</small>
      </summary>
      <p>
        {new Date(listing.createdAt).toLocaleString()}
        {SEPARATOR}
        <bdi>{listing.name}</bdi>
      </p>
      {differences.length > 0 && (
        <div className="ov-comparison-scroll">
          <table className="ov-comparison-table">
            <caption>{market("affixDifferences")}</caption>
            <thead>
              <tr>
                <th scope="col">{market("affix")}</th>
                <th scope="col">{market("yourItem")}</th>
                <th scope="col">{market("listingItem")}</th>
                <th scope="col">{market("differenceImpact")}</th>
              </tr>
            </thead>
            <tbody>
              {differences.map((difference, index) => (
                <tr key={index}>
                  <th scope="row">
                    <bdi>{difference.label}</bdi>
                  </th>
                  <td>
                    <bdi>{difference.own}</bdi>
                  </td>
                  <td>
                    <bdi>{difference.other}</bdi>
                  </td>
                  <td>
                    <span className={cn("ov-badge", difference.impact !== "minor" && "review")}>{market(`impact.${difference.impact}`)}</span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {listing.comparison?.warnings.map((warning, index) => (
        <p key={`warning-${index}`} className="ov-comparison-warning">
          {warning}
        </p>
      ))}
      {listing.modifiers.map((modifier, index) => (
        <p key={`modifier-${index}`}>
          <bdi>{modifier.label}</bdi>
        </p>
      ))}
      {/* The saved address is checked only for its length: only a page of the game's own site becomes a link. */}
      {validAuthUrl(listing.url) ? (
        <ZarnLink url={listing.url} onOpenFailed={onOpenFailed}>
          {market("openListing")}
        </ZarnLink>
      ) : (
        <p>
          <bdi>{listing.url}</bdi>
        </p>
      )}
    </details>
  );
}
