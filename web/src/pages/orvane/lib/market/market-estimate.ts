// The estimate of one item from one page of listings.
import { affixSearchOptions, supportsAffixSearch } from "../rolls/affix-search";
import { inspectItemRolls, type ItemRoll } from "../rolls/item-rolls";
import { parseAsk } from "./market-ask";
import { compareMarketItems, selectMarketValuation, summarizeMarketAsks } from "./market-comparison";
import { acceptRows, asInventoryItem, pageSchema, type AcceptedRow } from "./market-page";
import { marketListingUrl, marketSearchUrl, marketWindow, PAGE_SIZE, seasonStart, validateAffixSearch } from "./market-prices";
import { differences, variant, type Variant } from "./market-variant";
import { estimateSchema } from "../ledger/records/schema";
import { cutText } from "../ledger/records/bounded-text";
import type { AffixSearch, Comparable, InventoryItem, MarketEvidence, PriceEstimate, RealmKey, Writable } from "../ledger/types";
import { MARKET_PRICE_SOURCE } from "../ledger/types";

export const REASON_ASKS = "Active asking prices, not confirmed sales; review before choosing a price.";
export const REASON_TRUNCATED = "Only the first page was checked; the market sample is incomplete.";
export const REASON_EXCLUDED = "Duplicate, malformed, sold, stale or mismatched rows were excluded.";
export const REASON_BASE_ITEM = "Base-item comparisons do not establish the value of a rare, crafted or magic affix combination.";

const AFFIX_QUALITIES = /rare|crafted|magic/i;
const GROUP_LABEL_MAX = 2000;
const GROUP_ROLLS_SHOWN = 4;
const BREAKDOWN_MAX = 200;
const GROUP_SEPARATOR = " · ";
const CLOSEST_VARIANT = "Closest variant";

interface ReadListing {
  comparable: Comparable;
  rolls: ItemRoll[];
}

function groupLabel(first: ReadListing): string {
  const parts = [first.comparable.matches ? CLOSEST_VARIANT : first.comparable.differences.join("; ")];
  for (const roll of first.rolls.filter((candidate) => candidate.important).slice(0, GROUP_ROLLS_SHOWN)) {
    parts.push(roll.amountOffset !== undefined ? roll.label : `${roll.label} (natural roll: ${roll.value ?? "unknown"})`);
  }
  return cutText(parts.join(GROUP_SEPARATOR), GROUP_LABEL_MAX);
}

function priceGroups(listings: readonly ReadListing[]): MarketEvidence["groups"] {
  const groups = new Map<string, ReadListing[]>();
  for (const listing of listings) {
    const members = groups.get(listing.comparable.groupKey);
    if (members === undefined) groups.set(listing.comparable.groupKey, [listing]);
    else members.push(listing);
  }
  return [...groups].map(([key, members]) => ({
    key,
    label: groupLabel(members[0]!),
    count: members.length,
    matching: members[0]!.comparable.matches,
    prices: summarizeMarketAsks(members.map((member) => member.comparable)),
  }));
}

/** The own rolls worth showing, with the natural values the listings show for each. */
function rollBreakdown(ownRolls: readonly ItemRoll[], listings: readonly ReadListing[]): MarketEvidence["rolls"] {
  return ownRolls
    .filter((roll) => roll.variable || roll.important || roll.rangeKind !== undefined)
    .slice(0, BREAKDOWN_MAX)
    .map((roll) => {
      const byValue = new Map<number, Comparable[]>();
      for (const listing of listings) {
        const match = listing.rolls.find((candidate) => candidate.key === roll.key);
        if (match === undefined || match.value === null || match.uncertain) continue;
        const members = byValue.get(match.value);
        if (members === undefined) byValue.set(match.value, [listing.comparable]);
        else members.push(listing.comparable);
      }
      const entry: Writable<MarketEvidence["rolls"][number]> = {
        key: roll.key,
        label: roll.label,
        ownValue: roll.value,
        values: [...byValue].sort(([a], [b]) => a - b).map(([value, members]) => ({ value, count: members.length, prices: summarizeMarketAsks(members) })),
      };
      if (roll.rangeKind !== undefined) entry.rangeKind = roll.rangeKind;
      if (roll.rangeNote !== undefined && roll.rangeNote !== "") entry.rangeNote = roll.rangeNote;
      if (roll.min !== undefined) entry.min = roll.min;
      if (roll.max !== undefined) entry.max = roll.max;
      return entry;
    });
}

function readListing(
  accepted: AcceptedRow,
  own: InventoryItem,
  ownRolls: readonly ItemRoll[],
  ownVariant: Variant,
  seasonId: string,
  profile?: AffixSearch,
): ReadListing {
  const { row, createdAt, updatedAt } = accepted;
  const other = asInventoryItem(row, own);
  const rolls = inspectItemRolls(other, seasonId);
  const identity = variant(other, rolls);
  const found = differences(ownVariant, identity);
  const matches = found.length === 0;
  const ask = parseAsk(row.price, row.hr_price);
  const comparable: Comparable = {
    id: row._id,
    url: marketListingUrl(row._id),
    name: row.item.name,
    priceText: row.price,
    ...(ask === undefined ? {} : ask),
    createdAt,
    updatedAt,
    quality: row.item.quality.name,
    baseCode: row.item.base_code,
    ethereal: row.item.is_ethereal,
    corrupted: row.item.corrupted,
    desecrated: row.item.desecrated,
    sockets: row.item.socket_count,
    corruptionRolls: identity.corruptionRolls,
    modifiers: row.item.modifiers.map(({ name, values, label }) => ({ name, values, label })),
    groupKey: identity.key,
    matches,
    differences: found,
    comparison: compareMarketItems(own, other, ownRolls, rolls, matches, profile),
  };
  return { comparable, rolls };
}

/**
 * One item's estimate from one page of listings, with all its evidence. Throws the schema library's
 * error for a payload that is no page or an estimate outside the saved limits.
 */
export function estimateMarketPrice(item: InventoryItem, realm: RealmKey, payload: unknown, fetchedAt: number, affixSearch?: AffixSearch): PriceEstimate {
  const profile = supportsAffixSearch(item) ? validateAffixSearch(item, affixSearch) : undefined;
  const queryUrl = marketSearchUrl(item, realm, profile ?? affixSearch);
  const bound = seasonStart(realm);
  const page = pageSchema.parse(payload);
  const ownRolls = inspectItemRolls(item, realm.seasonId);
  const ownVariant = variant(item, ownRolls);
  const listings = acceptRows(page.data, item, realm, fetchedAt, bound).map((accepted) =>
    readListing(accepted, item, ownRolls, ownVariant, realm.seasonId, profile),
  );
  const comparables = listings.map((listing) => listing.comparable);
  const received = page.data.length;
  const truncated = page.total > received || received > PAGE_SIZE;
  const valuation = selectMarketValuation(comparables, truncated, profile !== undefined);

  const reasons = [REASON_ASKS];
  if (truncated) reasons.push(REASON_TRUNCATED);
  if (comparables.length < received) reasons.push(REASON_EXCLUDED);
  reasons.push(...valuation.reasons);
  if (AFFIX_QUALITIES.test(item.attributes.quality)) reasons.push(REASON_BASE_ITEM);

  const market: Writable<MarketEvidence> = {
    queryUrl,
    total: page.total,
    received,
    valid: comparables.length,
    matching: comparables.filter((comparable) => comparable.matches).length,
    truncated,
    valuation,
    listings: comparables,
    groups: priceGroups(listings),
    rolls: rollBreakdown(ownRolls, listings),
  };
  if (profile !== undefined) {
    const options = affixSearchOptions(item);
    market.affixSearch = {
      ...profile,
      labels: profile.keys.map((key) => options.find((option) => option.key === key)?.label ?? key),
    };
  }
  const selected = new Set(valuation.selectedIds);
  const [summary, ...others] = valuation.prices;
  const priced = summary !== undefined && others.length === 0;
  const estimate: PriceEstimate = {
    status: priced ? "priced" : "unpriced",
    ...(priced ? { low: summary.low, high: summary.high } : {}),
    currency: priced ? summary.currency : "HR",
    confidence: "review",
    samples: priced ? summary.count : 0,
    fetchedAt,
    source: MARKET_PRICE_SOURCE,
    window: marketWindow(realm),
    reasons,
    comparableUrls: comparables.filter((comparable) => selected.has(comparable.id)).map((comparable) => comparable.url),
    market,
  };
  return estimateSchema.parse(estimate);
}
