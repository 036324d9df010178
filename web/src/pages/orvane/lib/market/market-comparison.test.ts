import { describe, expect, it } from "vitest";
import type { ItemRoll } from "../rolls/item-rolls";
import { compareMarketItems, REASONS, selectMarketValuation, summarizeMarketAsks, WARNINGS } from "./market-comparison";
import { item } from "../../testing/ledger-fixtures";

import type { Comparable, InventoryItem, MarketComparison } from "../ledger/types";

function roll(key: string, value: number | null, overrides: Partial<ItemRoll> = {}): ItemRoll {
  return {
    key,
    name: key,
    label: `${key} ${value}`,
    value,
    observedValue: value,
    observedValues: value === null ? [] : [value],
    variable: false,
    important: false,
    uncertain: false,
    amountIndex: 0,
    ...overrides,
  };
}

/** A rare item with every categorical attribute recorded, so only what a case changes differs. */
function rare(overrides: Partial<InventoryItem> = {}, attributes: Partial<InventoryItem["attributes"]> = {}, raw: Record<string, unknown> = {}): InventoryItem {
  return item({
    name: "Storm Loop",
    baseCode: "rin",
    ...overrides,
    attributes: { quality: "rare", ethereal: false, corrupted: false, desecration: "false", sockets: 0, modifiers: [], ...attributes },
    raw: { is_identified: true, ...raw },
  });
}

const life = [roll("maxhp", 30)];
const compare = (own: InventoryItem, other: InventoryItem, ownRolls = life, otherRolls = life, keyMatch = false) =>
  compareMarketItems(own, other, ownRolls, otherRolls, keyMatch);

describe("categorical checks", () => {
  const rune = { name: "Ral Rune", base_code: "r08", modifiers: [{ name: "fireresist", values: [30] }] };
  it.each<[string, InventoryItem, Partial<MarketComparison["differences"][number]>, boolean, number]>([
    ["another base", rare({ baseCode: "amu" }), { key: "base", label: "Base item", own: "rin", other: "amu", impact: "major" }, false, 2],
    ["another quantity", rare({ quantity: 3 }), { key: "quantity", own: "1", other: "3", impact: "major" }, false, 2],
    ["a runeword", rare({}, {}, { is_runeword: true }), { key: "runeword", own: "false", other: "true", impact: "major" }, false, 2],
    ["a runeword by quality", rare({}, { quality: " Runeword" }), { key: "runeword", impact: "major" }, false, 2],
    ["another identification", rare({}, {}, { is_identified: false }), { key: "identified", own: "true", other: "false", impact: "major" }, false, 2],
    ["an unknown identification", rare({}, {}, { is_identified: "yes" }), { key: "identified", own: "true", other: "Unknown", impact: "unknown" }, true, 0.5],
    [
      "other socket contents",
      rare({}, { sockets: 1 }, { socketed: [rune] }),
      { key: "socket-contents", own: "Empty", other: '["Ral Rune","r08",["[\\"fireresist\\",[30]]"]]', impact: "major" },
      false,
      2 + 0.8,
    ],
    ["undetermined socket contents", rare({}, { sockets: 1 }), { key: "socket-contents", own: "", other: "Unknown", impact: "unknown" }, false, 2 + 0.8],
    [
      "a child without modifiers",
      rare({}, { sockets: 1, occupiedSockets: 1 }, { socketed: [{ name: "Ral Rune" }] }),
      { key: "socket-contents", other: "Unknown" },
      false,
      2 + 0.8,
    ],
    ["another ethereal state", rare({}, { ethereal: true }), { key: "ethereal", label: "Ethereal", own: "false", other: "true", impact: "major" }, true, 1.5],
    ["another corrupted state", rare({}, { corrupted: true }), { key: "corrupted", impact: "major" }, true, 1.5],
    ["no desecration state", rare({}, { desecration: undefined }), { key: "desecrated", own: "false", other: "Unknown", impact: "unknown" }, true, 2],
    ["other sockets", rare({}, { sockets: 2 }, { socketed_count: 0 }), { key: "sockets", own: "0", other: "2", impact: "major" }, true, 0.8],
    [
      "other corruptions",
      rare({}, { corruptionRolls: ["dmg%", "res"] }),
      { key: "corruptions", own: "None recorded", other: "dmg%, res", impact: "major" },
      true,
      1,
    ],
  ])("%s", (_, other, difference, eligible, distance) => {
    const result = compare(rare(), other);
    expect(result.differences[0]).toMatchObject(difference);
    expect(result).toMatchObject({ eligible, distance, tier: 1 });
  });

  it("warns once when the identification is unknown, so nothing is exact for such an item", () => {
    const own = rare({}, {}, { is_identified: undefined });
    const result = compare(own, rare());
    expect(result.warnings).toEqual([WARNINGS.identification]);
    expect(result).toMatchObject({ eligible: true, distance: 0.5 });
  });

  it("excludes a Hellfire Torch of another or undetermined class", () => {
    const torch = rare({ name: " Hellfire Torch " }, { quality: "unique" });
    const classRoll = (tree: number) => roll(`item_addclassskills{${tree}}`, 3, { name: "item_addclassskills", important: true });
    const sorc = [classRoll(1)];
    expect(compare(torch, torch, sorc, sorc).eligible).toBe(true);
    expect(compare(torch, torch, sorc, [classRoll(3)]).differences[0]).toEqual({
      key: "torch-class",
      label: "Torch class",
      own: "item_addclassskills{1}",
      other: "item_addclassskills{3}",
      impact: "major",
    });
    const unknown = compare(torch, torch, sorc, [classRoll(1), classRoll(3)]);
    expect(unknown.eligible).toBe(false);
    expect(unknown.differences[0]).toMatchObject({ key: "torch-class", other: "Unknown", impact: "unknown" });
  });

  it("sets tier 0 for a variant match or an affix search", () => {
    expect(compare(rare(), rare(), life, life, true).tier).toBe(0);
    expect(compareMarketItems(rare(), rare(), life, life, false, { version: 1, keys: [] }).tier).toBe(0);
  });
});

describe("roll distance", () => {
  const ranged = (value: number) => roll("maxhp", value, { min: 5, max: 25, variable: true });

  it.each([
    [10, 15, 0.25, "minor"],
    [5, 25, 1, "major"],
  ])("scales %d against %d on the shared range", (own, other, distance, impact) => {
    const result = compare(rare(), rare(), [ranged(own)], [ranged(other)]);
    expect(result).toMatchObject({ eligible: true, distance, warnings: [] });
    expect(result.differences).toEqual([{ key: "maxhp", label: "maxhp " + own, own: String(own), other: String(other), impact }]);
  });

  it("weighs each roll and rounds the distance to eight places", () => {
    const own = [roll("maxhp", 10, { min: 0, max: 30 }), roll("item_lightradius", 1, { min: 1, max: 3 }), roll("item_allskills", 2, { important: true })];
    const other = [roll("maxhp", 20, { min: 0, max: 30 }), roll("item_lightradius", 3, { min: 1, max: 3 }), roll("item_allskills", 2, { important: true })];
    // (1 x 1/3 + 0.1 x 1 + 4 x 0) / 5.1
    expect(compare(rare(), rare(), own, other).distance).toBe(0.08496732);
  });

  it("scales an unverified range by the values and marks it unknown even when equal", () => {
    const unverified = (value: number) => roll("maxmana", value, { min: 0, max: 1000, rangeKind: "unverified" });
    const result = compare(rare(), rare(), [unverified(40)], [unverified(50)]);
    expect(result.distance).toBe(0.2);
    expect(result.warnings).toEqual([WARNINGS.unverified]);
    const equal = compare(rare(), rare(), [unverified(40)], [unverified(40)]);
    expect(equal.differences).toEqual([expect.objectContaining({ key: "maxmana", impact: "unknown" })]);
  });

  it("counts a missing or uncertain roll as a full or half difference", () => {
    const missing = compare(rare(), rare(), life, []);
    expect(missing).toMatchObject({ distance: 1, differences: [{ key: "maxhp", own: "30", other: "Unknown", impact: "unknown" }] });
    const unsure = compare(rare(), rare(), life, [roll("maxhp", null, { observedValue: 30, uncertain: true })]);
    expect(unsure).toMatchObject({ distance: 0.5, warnings: [WARNINGS.uncertain] });
    expect(unsure.differences[0]).toMatchObject({ own: "30", other: "30", impact: "unknown" });
  });

  it("leaves out repeated keys on both sides with one warning", () => {
    const twice = [roll("maxhp", 30), roll("maxhp", 12), roll("strength", 5)];
    const result = compare(rare(), rare(), twice, [roll("maxhp", 30), roll("strength", 5)]);
    expect(result.differences).toEqual([{ key: "duplicate:maxhp", label: "maxhp 30", own: "[12]; [30]", other: "[30]", impact: "unknown" }]);
    expect(result).toMatchObject({ eligible: true, distance: 0.5, warnings: [WARNINGS.repeated] });
  });

  it("notes differing additional components of a parameterised line", () => {
    const skill = (values: number[]) => roll("item_skillonhit{*,42}[0]", values[0]!, { name: "item_skillonhit", observedValues: values });
    const result = compare(rare(), rare(), [skill([5, 42, 10])], [skill([5, 42, 12])]);
    expect(result.differences).toEqual([
      {
        key: "item_skillonhit{*,42}[0]:components",
        label: "item_skillonhit{*,42}[0] 5 (complete values)",
        own: "5 / 42 / 10",
        other: "5 / 42 / 12",
        impact: "unknown",
      },
    ]);
    expect(result.warnings).toEqual([WARNINGS.components]);
    expect(result.distance).toBe(0.5);
  });

  it("records an item without measured affixes", () => {
    expect(compare(rare(), rare(), [], [roll("quantity", 1)])).toMatchObject({
      distance: 1,
      differences: [{ key: "affixes", label: "Affix values", own: "Unavailable", other: "Unavailable", impact: "unknown" }],
      warnings: [WARNINGS.noAffixes],
    });
  });

  it("compares a Hellfire Torch's four equal resistances as one, else each at a quarter of their weight", () => {
    const torch = rare({ name: "Hellfire Torch" }, { quality: "unique" });
    const sorc = roll("item_addclassskills{1}", 3, { name: "item_addclassskills", important: true });
    const resists = (fire: number, rest = fire) => [
      sorc,
      ...["fireresist", "coldresist", "lightresist", "poisonresist"].map((key, index) => roll(key, index === 0 ? fire : rest, { min: 10, max: 20 })),
    ];
    const grouped = compare(
      torch,
      torch,
      [...resists(10), roll("vitality", 10, { min: 10, max: 20 })],
      [...resists(20), roll("vitality", 10, { min: 10, max: 20 })],
    );
    expect(grouped.differences).toEqual([{ key: "all-resist", label: "All Resistances", own: "10", other: "20", impact: "major" }]);
    // all-resist 3 x 1 over the weights 3 (all-resist) + 3 (vitality) + 4 (the class skill line)
    expect(grouped.distance).toBe(0.3);
    const apart = compare(torch, torch, resists(10), resists(20, 10));
    expect(apart.differences.map((difference) => difference.key)).toEqual(["fireresist"]);
    // 3/4 x 1 over four resistances of 3/4 and the class skill line of 4
    expect(apart.distance).toBe(0.10714286);
  });

  it("caps the differences at 250 with one warning", () => {
    const many = (value: number) => Array.from({ length: 300 }, (_, index) => roll(`stat_${String(index).padStart(3, "0")}`, value));
    const result = compare(rare(), rare(), many(1), many(2));
    expect(result.differences).toHaveLength(250);
    expect(result.warnings).toEqual([WARNINGS.capped]);
  });
});

describe("ask summaries", () => {
  it.each([
    [[1, 10, 3, 4], [{ currency: "HR", count: 4, low: 1, median: 3.5, high: 10 }]],
    [[7], [{ currency: "HR", count: 1, low: 7, median: 7, high: 7 }]],
    [[], []],
  ])("summarises %j HR", (amounts, summary) => {
    expect(summarizeMarketAsks(amounts.map((amount) => ({ amount, currency: "HR" as const })))).toEqual(summary);
  });

  it("puts HR before WSS and skips rows without an ask", () => {
    const rows = [{ amount: 2, currency: "WSS" as const }, {}, { amount: 1, currency: "HR" as const }];
    expect(summarizeMarketAsks(rows).map((summary) => summary.currency)).toEqual(["HR", "WSS"]);
  });
});

describe("valuation selection", () => {
  const exact: MarketComparison = { eligible: true, distance: 0, tier: 0, differences: [], warnings: [] };
  const listing = (id: string, comparison: Partial<MarketComparison> = {}, ask: Partial<Comparable> = {}) => ({
    id,
    amount: 2,
    currency: "HR" as const,
    matches: true,
    comparison: { ...exact, ...comparison },
    ...ask,
  });
  const near = (id: string, distance: number) => listing(id, { distance, differences: [{ key: "maxhp", label: "", own: "1", other: "2", impact: "minor" }] });
  const elevenExact = Array.from({ length: 11 }, (_, index) => listing(`e${String(index).padStart(2, "0")}`));

  it.each([
    [
      [near("a", 2), near("b", 2.05), near("c", 2.1), near("d", 2.2), near("e", 2.3)],
      ["a", "b", "c"],
    ],
    [[0.62, 0.6, 0.58, 0.55, 0.52, 0.5].map((distance, index) => near(`n${index}`, distance)), ["n5", "n4", "n3", "n2", "n1"]],
    [
      [near("b", 1), near("a", 1), near("C", 1)],
      ["a", "b", "C"],
    ],
    [[listing("t1", { tier: 1 }), near("t0", 3)], ["t0"]],
    [[listing("x", { eligible: false }), listing("y", {}, { amount: undefined }), { id: "z", matches: true }], []],
  ])("%# selects %j", (listings, ids) => {
    expect(selectMarketValuation(listings, false).selectedIds).toEqual(ids);
  });

  it("grades eleven exact HR matches high on a complete page", () => {
    expect(selectMarketValuation(elevenExact, false)).toEqual({
      version: 2,
      method: "exact",
      confidence: "high",
      reasons: [REASONS.exact],
      selectedIds: elevenExact.map((candidate) => candidate.id),
      prices: [{ currency: "HR", count: 11, low: 2, median: 2, high: 2 }],
      safeForCorruption: true,
    });
  });

  it.each([
    ["a truncated page", elevenExact, true, false, "medium", [REASONS.exact, REASONS.truncated], true],
    ["two currencies", [...elevenExact.slice(1), listing("w", {}, { currency: "WSS" })], false, false, "medium", [REASONS.exact, REASONS.currencies], false],
    ["an affix search", [...elevenExact, listing("e99")], false, true, "low", [REASONS.exact, REASONS.affixSearch], false],
    ["nothing", [], false, true, "insufficient", [REASONS.none, REASONS.affixSearch], false],
    ["a wide spread", [listing("a"), listing("b"), listing("c", {}, { amount: 5 })], false, false, "low", [REASONS.exact, REASONS.wide], true],
    ["a listing that does not match", [listing("a"), listing("b"), listing("c", {}, { matches: false })], false, false, "medium", [REASONS.exact], false],
    [
      "two material listings",
      [near("a", 0.1), listing("b", { distance: 0.2, warnings: ["w"] })],
      false,
      false,
      "low",
      [REASONS.nearest, REASONS.sparse, REASONS.material, REASONS.band],
      false,
    ],
  ])("grades %s", (_, listings, truncated, affixSearch, confidence, reasons, safe) => {
    expect(selectMarketValuation(listings, truncated, affixSearch)).toMatchObject({ confidence, reasons, safeForCorruption: safe });
  });

  it("leaves its argument as it was", () => {
    const listings = [near("b", 1), near("a", 1)];
    selectMarketValuation(listings, false);
    expect(listings.map((candidate) => candidate.id)).toEqual(["b", "a"]);
  });
});
