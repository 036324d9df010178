import { describe, expect, it } from "vitest";
import { skillTreeLabel } from "../rolls/affix-search";
import { REASONS } from "./market-comparison";
import { REASON_ASKS, REASON_BASE_ITEM } from "./market-estimate";
import { prepareMarketEstimate, SKILLER_EVIDENCE_WARNING, SKILLER_TREE_WARNING } from "./prepare-market-estimate";
import { demoEstimate, editableCopy, item, marketEstimate } from "../../testing/ledger-fixtures";
import type { Comparable, InventoryItem, MarketComparison, PriceEstimate, Writable } from "../ledger/types";

const CHARM_QUERY =
  "https://api.zarn.example/market/listing?type=item&item.quality.name=Magic&item.base_code=cm3&item.modifiers%5B%24all%5D%5B0%5D%5B%24elemMatch%5D%5Bname%5D=item_addskill_tab";
const eligible: MarketComparison = { eligible: true, distance: 0, tier: 0, differences: [], warnings: [] };

const tabLine = (tab: number) => ({ name: "item_addskill_tab", values: [tab, 1], label: `+1 to tab ${tab}` });

function charmListing(id: string, tab: number | undefined, comparison: MarketComparison | null = eligible): Comparable {
  const listing: Writable<Comparable> = {
    id,
    url: `https://zarn.example/market/listing/${id}`,
    name: "Grand Charm",
    priceText: "2 hr",
    amount: 2,
    currency: "HR",
    createdAt: 1,
    updatedAt: 1,
    quality: "Magic",
    baseCode: "cm3",
    ethereal: false,
    corrupted: false,
    desecrated: false,
    sockets: 0,
    corruptionRolls: [],
    modifiers: tab === undefined ? [] : [tabLine(tab)],
    groupKey: "{}",
    matches: true,
    differences: [],
  };
  if (comparison !== null) listing.comparison = comparison;
  return listing;
}

/** Saved evidence of a charm: listings a and b of tab 8, c of tab 9; a and b selected. */
function charmEstimate(listings = [charmListing("a", 8), charmListing("b", 8), charmListing("c", 9)]): PriceEstimate {
  const saved = marketEstimate();
  return {
    ...saved,
    status: "priced",
    low: 2,
    high: 2,
    samples: 2,
    reasons: [REASON_ASKS, REASONS.exact, REASONS.sparse, REASON_BASE_ITEM],
    comparableUrls: listings.slice(0, 2).map((listing) => listing.url),
    market: {
      ...saved.market!,
      queryUrl: CHARM_QUERY,
      affixSearch: undefined,
      listings,
      rolls: [{ key: "item_addskill_tab{8}", label: "+1 to tab 8", ownValue: 1, values: [] }],
      valuation: {
        version: 2,
        method: "exact",
        confidence: "low",
        reasons: [REASONS.exact, REASONS.sparse],
        selectedIds: ["a", "b"],
        prices: [{ currency: "HR", count: 2, low: 2, median: 2, high: 2 }],
        safeForCorruption: false,
      },
    },
  };
}

const charm = (modifiers: { name: string; values: number[] }[]): InventoryItem =>
  item({ name: "Grand Charm", baseCode: "cm3", attributes: { quality: "magic", modifiers } });

const keysOf = (estimate: PriceEstimate) =>
  estimate.market!.listings.map((listing) => [listing.id, listing.comparison!.eligible, listing.comparison!.differences.at(-1)?.key]);

describe("the saved evidence re-check", () => {
  it.each([
    ["a demonstration estimate", demoEstimate(), undefined],
    ["another item's market estimate", marketEstimate(), item()],
    ["another item's estimate of a first valuation version", { ...marketEstimate(), market: { ...marketEstimate().market!, valuation: undefined } }, item()],
    ["evidence that is not a charm's, without the item", marketEstimate(), undefined],
  ])("returns %s as it is", (_, estimate, owner) => {
    expect(prepareMarketEstimate(estimate, owner)).toBe(estimate);
  });

  it("keeps a charm's evidence whose listings share its tab, carry comparisons and hold the selection", () => {
    const saved = charmEstimate([charmListing("a", 8), charmListing("b", 8)]);
    expect(prepareMarketEstimate(saved, charm([tabLine(8)]))).toBe(saved);
  });

  it("sets listings of another tab apart and selects again, on a copy", () => {
    const saved = charmEstimate([charmListing("a", 8), charmListing("c", 9), charmListing("b", 8)]);
    const before = structuredClone(saved);
    const prepared = prepareMarketEstimate(saved, charm([tabLine(8)]));
    expect(saved).toEqual(before);
    expect(keysOf(prepared)).toEqual([
      ["a", true, undefined],
      ["c", false, "skiller-tree"],
      ["b", true, undefined],
    ]);
    expect(prepared.market!.listings[1]!.comparison).toMatchObject({
      distance: 0,
      tier: 0,
      differences: [{ key: "skiller-tree", label: "Skill tree", own: skillTreeLabel(8), other: skillTreeLabel(9), impact: "major" }],
      warnings: [SKILLER_TREE_WARNING],
    });
    expect(prepared.market!.valuation!.reasons.at(-1)).toBe(SKILLER_TREE_WARNING);
    expect(prepared.reasons).toEqual([REASON_ASKS, REASON_BASE_ITEM, ...prepared.market!.valuation!.reasons]);
    expect(prepared).toMatchObject({
      status: "priced",
      low: 2,
      high: 2,
      samples: 2,
      comparableUrls: [saved.market!.listings[0]!.url, saved.market!.listings[2]!.url],
    });
    expect(prepareMarketEstimate(prepared, charm([tabLine(8)]))).toBe(prepared);
  });

  it("prices nothing for a charm whose tab cannot be verified", () => {
    const prepared = prepareMarketEstimate(charmEstimate(), charm([tabLine(8), tabLine(9)]));
    expect(keysOf(prepared).map(([, ok, key]) => [ok, key])).toEqual([
      [false, "skiller-tree"],
      [false, "skiller-tree"],
      [false, "skiller-tree"],
    ]);
    expect(prepared.market!.listings[0]!.comparison!.differences[0]!.own).toBe("Unknown");
    expect(prepared).toMatchObject({ status: "unpriced", currency: "HR", samples: 0, comparableUrls: [] });
    expect(prepared).not.toHaveProperty("low");
    expect(prepared.market!.valuation).toMatchObject({ method: "none", confidence: "insufficient" });
    expect(prepared.market!.valuation!.reasons).toEqual([REASONS.none, SKILLER_TREE_WARNING]);
  });

  it("asks for a new check when same-tab listings were saved without comparisons", () => {
    const prepared = prepareMarketEstimate(charmEstimate([charmListing("a", 8, null)]), charm([tabLine(8)]));
    expect(prepared.market!.listings[0]!.comparison).toEqual({
      eligible: false,
      distance: 0,
      tier: 1,
      differences: [{ key: "skiller-evidence", label: "Skill tree", own: skillTreeLabel(8), other: skillTreeLabel(8), impact: "major" }],
      warnings: [SKILLER_EVIDENCE_WARNING],
    });
    expect(prepared.status).toBe("unpriced");
  });

  it("keeps listings without a tab for a charm without one, and sets those with a tab apart", () => {
    const prepared = prepareMarketEstimate(charmEstimate([charmListing("a", undefined), charmListing("b", 8)]), charm([]));
    expect(keysOf(prepared)).toEqual([
      ["a", true, undefined],
      ["b", false, "skiller-tree"],
    ]);
    expect(prepared.market!.listings[1]!.comparison!.differences[0]!.own).toBe("No skill tree");
  });

  it.each([
    [2, 3],
    [0, null],
  ])("reads the own tab from the evidence alone: own value %d gives %s", (ownValue, tab) => {
    const saved = editableCopy(charmEstimate([charmListing("a", 3), charmListing("b", 3)]));
    saved.market!.rolls = [{ key: "item_addskill_tab{3}", label: "+2 to tab 3", ownValue, values: [] }];
    saved.market!.listings = saved.market!.listings.map((listing) => ({ ...listing, baseCode: "other" }));
    const prepared = prepareMarketEstimate(saved);
    if (tab === 3) expect(prepared).toBe(saved);
    else expect(keysOf(prepared).every(([, ok, key]) => !ok && key === "skiller-tree")).toBe(true);
  });
});
