// A saved market estimate as it may be shown or used today: the current skill-tree safeguard applied
// to its saved evidence, on a copy. Nothing here is ever saved.
import { inventorySkillerTree, isMagicGrandCharm, modifierSkillerTree, skillTreeLabel, type SkillTree } from "../rolls/affix-search";
import { selectMarketValuation } from "./market-comparison";
import type { Comparable, InventoryItem, MarketComparison, MarketEvidence, PriceEstimate, Writable } from "../ledger/types";

export const SKILLER_TREE_WARNING = "Different or unverified skill trees are context only, not comparable prices for this charm.";
export const SKILLER_EVIDENCE_WARNING = "Saved comparison details are unavailable; a new manual check is needed.";

const GRAND_CHARM = "cm3";
const MAGIC = "magic";
const SKILL_TAB_PREFIX = "item_addskill_tab";
const SKILL_TAB_KEY = /^item_addskill_tab\{(\d+)\}$/;

/** Whether saved evidence is a magic grand charm's, and its tab, read from the evidence alone. */
function savedSkillerIdentity(market: MarketEvidence): { charm: boolean; tree?: SkillTree } {
  const byListings =
    market.listings.length > 0 && market.listings.every((listing) => listing.baseCode === GRAND_CHARM && listing.quality.toLowerCase() === MAGIC);
  let byQuery: boolean;
  try {
    const query = new URL(market.queryUrl).searchParams;
    byQuery = query.get("item.base_code") === GRAND_CHARM && query.get("item.quality.name")?.toLowerCase() === MAGIC;
  } catch {
    byQuery = false;
  }
  if (!byListings && !byQuery) return { charm: false };
  const tabs = market.rolls.filter((roll) => roll.key.startsWith(SKILL_TAB_PREFIX));
  if (tabs.length === 0) return { charm: true, tree: market.rolls.length > 0 ? undefined : null };
  if (tabs.length > 1) return { charm: true, tree: null };
  const [tab] = tabs;
  const match = SKILL_TAB_KEY.exec(tab!.key);
  return { charm: true, tree: match !== null && tab!.ownValue !== null && tab!.ownValue > 0 ? Number(match[1]) : null };
}

function marked(listing: Comparable, key: "skiller-tree" | "skiller-evidence", own: SkillTree, other: SkillTree): Comparable {
  const saved = listing.comparison;
  const comparison: MarketComparison = {
    eligible: false,
    distance: saved?.distance ?? 0,
    tier: saved?.tier ?? 1,
    differences: [...(saved?.differences ?? []), { key, label: "Skill tree", own: skillTreeLabel(own), other: skillTreeLabel(other), impact: "major" }],
    warnings: [...(saved?.warnings ?? []), key === "skiller-tree" ? SKILLER_TREE_WARNING : SKILLER_EVIDENCE_WARNING],
  };
  return { ...listing, comparison };
}

/** The very estimate when nothing needs to change; otherwise a re-selected copy. Never changes its input. */
export function prepareMarketEstimate(estimate: PriceEstimate, item?: InventoryItem): PriceEstimate {
  const market = estimate.market;
  if (market === undefined) return estimate;
  let own: SkillTree;
  if (item !== undefined) {
    if (!isMagicGrandCharm(item)) return estimate;
    own = inventorySkillerTree(item);
  } else {
    const identity = savedSkillerIdentity(market);
    if (!identity.charm) return estimate;
    own = identity.tree;
  }

  let changed = false;
  const listings = market.listings.map((listing) => {
    const other = modifierSkillerTree(listing.modifiers);
    const sameTree = own !== null && other === own;
    if (sameTree && listing.comparison !== undefined) return listing;
    const key = sameTree ? "skiller-evidence" : "skiller-tree";
    const saved = listing.comparison;
    if (saved !== undefined && !saved.eligible && saved.differences.some((difference) => difference.key === key)) return listing;
    changed = true;
    return marked(listing, key, own, other);
  });

  const saved = market.valuation;
  const eligible = new Set(listings.filter((listing) => listing.comparison?.eligible === true).map((listing) => listing.id));
  const selectionValid = saved !== undefined && (saved.selectedIds.length > 0 ? saved.selectedIds.every((id) => eligible.has(id)) : saved.prices.length === 0);
  if (!changed && saved !== undefined && listings.length > 0 && selectionValid) return estimate;

  const valuation = selectMarketValuation(listings, market.truncated, market.affixSearch !== undefined);
  const treeDiffers = listings.some((listing) => listing.comparison?.differences.some((difference) => difference.key === "skiller-tree"));
  if (treeDiffers) valuation.reasons.push(SKILLER_TREE_WARNING);
  const selected = new Set(valuation.selectedIds);
  const replaced = new Set(saved?.reasons ?? []);
  const [summary, ...others] = valuation.prices;
  const priced = summary !== undefined && others.length === 0;
  const prepared: Writable<PriceEstimate> = {
    ...estimate,
    status: priced ? "priced" : "unpriced",
    currency: priced ? summary.currency : estimate.currency,
    confidence: "review",
    samples: priced ? summary.count : 0,
    comparableUrls: listings.filter((listing) => selected.has(listing.id)).map((listing) => listing.url),
    reasons: [...estimate.reasons.filter((reason) => !replaced.has(reason)), ...valuation.reasons],
    market: { ...market, listings, valuation },
  };
  if (priced) Object.assign(prepared, { low: summary.low, high: summary.high });
  else {
    delete prepared.low;
    delete prepared.high;
  }
  return prepared;
}
