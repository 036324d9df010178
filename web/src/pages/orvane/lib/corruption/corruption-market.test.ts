import { describe, expect, it } from "vitest";
import { knownCorruptions, naturalDistance, nearest, outcomeKey, summarizeCorruptionMarket, type Candidate } from "./corruption-market";
import type { ItemRoll } from "../rolls/item-rolls";
import {
  SHAKO_SKILLS as SKILLS,
  corruptibleItem,
  estimateWith,
  marketEvidence,
  shako,
  shakoListing as listing,
  shakoCorrupted as corrupted,
  shakoSocketed as socketed,
  type ComparableOptions,
} from "../../testing/corruption-fixtures";
import type { Comparable, InventoryItem, MarketEvidence } from "../ledger/types";

const NOW = 1_000_000 + 3_600_000;
const summary = (listings: Comparable[], item = shako(), evidence: Partial<MarketEvidence> = {}, now = NOW) =>
  summarizeCorruptionMarket(item, estimateWith(marketEvidence(listings, evidence)), "14", now);
const currency = (listings: Comparable[], code = "HR", item = shako(), evidence: Partial<MarketEvidence> = {}, now = NOW) =>
  summary(listings, item, evidence, now).currencies.find((entry) => entry.currency === code);
const cleanRows = (count: number, from = 1, options: ComparableOptions = {}) =>
  Array.from({ length: count }, (_, i) => listing(`c${String(i).padStart(2, "0")}`, from + i, options));

describe("summarizeCorruptionMarket", () => {
  it("knows the 69 corruption names", () => {
    expect(knownCorruptions.size).toBe(69);
    expect(knownCorruptions.has("item_numsockets")).toBe(true);
  });

  it("answers nothing without market evidence or for a refused item", () => {
    const estimate = { ...estimateWith(marketEvidence([])), market: undefined };
    expect(summarizeCorruptionMarket(shako(), estimate, "14", NOW)).toEqual({ currencies: [], excludedCount: 0, fetchedAt: 1_000_000 });
    const refused = summary(cleanRows(3), shako({ attributes: { corrupted: true } }));
    expect(refused).toEqual({ currencies: [], excludedCount: 3, fetchedAt: 1_000_000 });
  });

  it.each([
    ["in neither copy", { attributes: { ethereal: undefined }, raw: { is_ethereal: undefined } }],
    ["in copies that differ", { attributes: { ethereal: false }, raw: { is_ethereal: true } }],
    ["a text", { attributes: { ethereal: "no" as unknown as boolean } }],
  ])("gives no currencies when the ethereal flag is %s", (_case, options) => {
    expect(summary(cleanRows(3), shako(options)).currencies).toEqual([]);
  });

  it.each([
    ["a clean listing", listing("x", 5), true],
    ["a listing without an amount", listing("x", undefined, { priceText: "5 HR" }), false],
    ["a listing without a currency", { ...listing("x", 5), currency: undefined }, false],
    ["an ineligible comparison", listing("x", 5, { comparison: { eligible: false, distance: 0, tier: 0, differences: [], warnings: [] } }), false],
    ["a group key that is no JSON", { ...listing("x", 5), groupKey: "{" }, false],
    ["a variant of quantity 2", listing("x", 5, { variant: { quantity: 2 } }), false],
    ["a variant whose sockets differ from the listing's", { ...listing("x", 5), sockets: 1 }, false],
    ["contents without occupied sockets", listing("x", 5, { variant: { socketContents: ["Ist Rune"] } }), false],
    ["another base", listing("x", 5, { baseCode: "xap", variant: { baseCode: "xap" } }), false],
    ["another quality", listing("x", 5, { quality: "set" }), false],
    ["another name", listing("x", 5, { name: "Peasant Crown" }), false],
    ["the same name in other case", listing("x", 5, { name: " harlequin crest " }), true],
    ["an ethereal listing", listing("x", 5, { variant: { ethereal: true } }), false],
    ["a desecrated listing", { ...listing("x", 5), desecrated: true }, false],
    ["a clean listing with a socket", listing("x", 5, { variant: { sockets: 1 } }), false],
    ["sockets and a second corruption", corrupted("x", 5, ["item_numsockets", "item_allskills"], { variant: { sockets: 1 } }), false],
    ["a corruption name outside the known ones", corrupted("x", 5, ["item_nonsense"]), false],
    ["a corrupted listing without names", listing("x", 5, { variant: { corrupted: true } }), false],
    [
      "a saved socket-contents difference",
      listing("x", 5, {
        comparison: {
          eligible: true,
          distance: 0,
          tier: 0,
          warnings: [],
          differences: [{ key: "socket-contents", label: "Sockets", own: "", other: "Ist Rune", impact: "minor" }],
        },
      }),
      false,
    ],
    ["a variant without the item's skill", listing("x", 5, { variant: { skills: [] } }), false],
    ["a variant with another skill value", listing("x", 5, { variant: { skills: [["item_allskills", 1]] } }), false],
    ["an unknown skill value on the variant", listing("x", 5, { variant: { skills: [["item_allskills", null]] } }), true],
    [
      "a skill that only the corruption added",
      corrupted("x", 5, ["item_fastercastrate"], {
        variant: { skills: [...SKILLS, ["item_fastercastrate", null]] },
      }),
      true,
    ],
    ["an extra natural skill", listing("x", 5, { variant: { skills: [...SKILLS, ["item_fastercastrate", 10]] } }), false],
  ])("uses %s: %j", (_case, row, used) => {
    expect(summary([row]).excludedCount).toBe(used ? 0 : 1);
  });

  it("considers a listing id saved twice once", () => {
    const first = listing("x", 5);
    const result = summary([first, { ...first, amount: 50 }]);
    expect(currency([first, { ...first, amount: 50 }])?.clean).toMatchObject({ count: 1, median: 5 });
    expect(result.excludedCount).toBe(1);
  });

  it("takes socket outcomes only when sockets can be added, up to a known maximum", () => {
    expect(summary([socketed("s", 5, 2)]).excludedCount).toBe(0);
    expect(summary([socketed("s", 5, 2)], shako({ sockets: 1 })).excludedCount).toBe(1);
    // The Shako's maximum is 2; an axe at item level 50 reaches 4; without a level there is no maximum.
    expect(summary([socketed("s", 5, 3)]).excludedCount).toBe(1);
    const axe = (level?: number) => ({ ...shako({ attributes: { level }, raw: { item_level: level } }), baseCode: "7wa" });
    const axeRow = (sockets: number) => socketed(`s${sockets}`, 5, sockets, { baseCode: "7wa", variant: { baseCode: "7wa" } });
    const axeListing = (item: InventoryItem, sockets: number) =>
      summarizeCorruptionMarket({ ...item, raw: { ...item.raw, base_code: "7wa" } }, estimateWith(marketEvidence([axeRow(sockets)])), "14", NOW);
    expect(axeListing(axe(50), 4).excludedCount).toBe(0);
    expect(axeListing(axe(50), 5).excludedCount).toBe(1);
    expect(axeListing(axe(undefined), 5).excludedCount).toBe(0);
  });

  it.each([
    [2, {}, ["sparse"], "low", false],
    [10, {}, [], "high", true],
    [10, { truncated: true }, ["truncated"], "medium", true],
    [9, {}, [], "medium", true],
  ])("gives %i clean rows (%j) the reasons %j and confidence %s", (count, evidence, reasons, confidence, posterior) => {
    const clean = currency(cleanRows(count, 10), "HR", shako(), evidence)!.clean!;
    expect(clean).toMatchObject({ count, reasons, confidence });
    expect(clean.posterior !== undefined).toBe(posterior);
  });

  it("summarises a cohort's asks, ids and interval", () => {
    const clean = currency(cleanRows(10))!.clean!;
    expect(clean).toMatchObject({ low: 1, median: 5.5, high: 10, selectedIds: cleanRows(10).map((row) => row.id) });
    expect(clean.posterior).toEqual({ method: "bayesian-bootstrap", probability: 0.9, low: 3, high: 8, draws: 2048 });
  });

  it.each([
    ["a rare item", corruptibleItem("uap", { modifiers: [{ name: "maxhp", values: [80] }], attributes: { ethereal: false } }), {}],
    ["a saved affix search", shako(), { affixSearch: { version: 1 as const, keys: ["maxhp"], labels: ["Life"] } }],
  ])("marks every cohort of %s affix-search", (_case, item, evidence) => {
    const skills = item.attributes.quality === "unique" ? SKILLS : [];
    const rows = cleanRows(10, 10, { quality: item.attributes.quality, name: item.name, variant: { skills } });
    expect(currency(rows, "HR", item, evidence)!.clean).toMatchObject({ reasons: ["affix-search"], confidence: "low" });
  });

  it.each([
    [[10, 25], true],
    [[10, 20], false],
  ])("calls asks %j wide: %s", (asks, wide) => {
    const rows = asks.map((amount, i) => listing(`w${i}`, amount));
    expect(currency(rows)!.clean!.reasons.includes("wide")).toBe(wide);
  });

  it.each([
    ["24 hours and 1 ms old", 1_000_000 + 86_400_001, true],
    ["exactly 24 hours old", 1_000_000 + 86_400_000, false],
    ["dated after now", 999_999, true],
    ["checked at a time that is no number", Number.NaN, true],
  ])("calls a check %s stale: %s", (_case, now, stale) => {
    expect(currency(cleanRows(3), "HR", shako(), {}, now)!.clean!.reasons.includes("stale")).toBe(stale);
  });

  it("marks a pooled cohort that lacks an outcome the item can reach", () => {
    const modifierOnly = [corrupted("m1", 5, ["item_allskills"], { variant: { skills: [["item_allskills", null]] } })];
    expect(currency(modifierOnly)!.corrupted!.reasons).toContain("missing-outcome");
    expect(currency([socketed("s", 5, 2)])!.corrupted!.reasons).toContain("missing-outcome");
    expect(currency(modifierOnly, "HR", shako({ sockets: 1 }))).toBeUndefined();
    const socketedShako = shako({ sockets: 1 });
    const oneSocket = corrupted("m1", 5, ["maxhp"], { variant: { sockets: 1, occupiedSockets: 0 } });
    expect(currency([oneSocket], "HR", socketedShako)!.corrupted!.reasons).not.toContain("missing-outcome");
  });

  it("gives WSS, and only WSS, a break-even survivor average", () => {
    const rows = [listing("w1", 1, { currency: "WSS" }), listing("w2", 2, { currency: "WSS" }), listing("w3", 3, { currency: "WSS" })];
    const result = summary([...rows, ...cleanRows(3)]);
    expect(result.currencies.map((entry) => [entry.currency, entry.breakEvenSurvivor])).toEqual([
      ["WSS", 4],
      ["HR", undefined],
    ]);
  });

  it("ranks targets by size class, then median, then key, and gives each its premium", () => {
    const rows = [
      ...cleanRows(3, 1),
      corrupted("a1", 50, ["maxhp"]),
      corrupted("b1", 4, ["item_magicbonus"]),
      corrupted("b2", 5, ["item_magicbonus"]),
      corrupted("b3", 6, ["item_magicbonus"]),
      corrupted("d1", 7, ["tohit"]),
      corrupted("e1", 7, ["coldresist"]),
    ];
    const targets = currency(rows)!.targets;
    expect(targets.map((target) => [target.key, target.cohort.median, target.premium])).toEqual([
      ['[["item_magicbonus"],0]', 5, 3],
      ['[["maxhp"],0]', 50, 48],
      ['[["coldresist"],0]', 7, 5],
      ['[["tohit"],0]', 7, 5],
    ]);
    expect(targets[0]).toMatchObject({ corruptionRolls: ["item_magicbonus"], cohort: { count: 3 } });
    expect(targets.find((target) => target.key.includes("numsockets"))).toBeUndefined();
  });

  it("gives a socket target its socket count and pools modifier rows before socket rows", () => {
    const entry = currency([socketed("s1", 9, 2), corrupted("m1", 3, ["maxhp"])])!;
    expect(entry.targets.find((target) => target.sockets === 2)).toMatchObject({ key: '[["item_numsockets"],2]' });
    expect(entry.corrupted).toMatchObject({ count: 2, selectedIds: ["m1", "s1"] });
    expect(entry.modifier).toMatchObject({ count: 1 });
    expect(entry.sockets).toMatchObject({ count: 1 });
    expect(entry.clean).toBeUndefined();
  });
});

describe("nearest and naturalDistance", () => {
  const candidate = (id: string, distance: number, names: string[] = []): Candidate => ({
    listing: corrupted(id, 5, names),
    outcome: "modifier",
    distance,
    uncertain: false,
    material: false,
  });

  it("keeps, per signature, the rows within 0.15 of the nearest, ordered by distance then id", () => {
    const kept = nearest([
      candidate("c", 0.26, ["maxhp"]),
      candidate("b", 0.24, ["maxhp"]),
      candidate("a", 0.1, ["maxhp"]),
      candidate("z", 0.5, ["tohit"]),
      candidate("y", 0.5, ["tohit"]),
    ]);
    expect(kept.map((row) => row.listing.id)).toEqual(["a", "b", "y", "z"]);
    expect(outcomeKey(kept[0]!.listing)).toBe('[["maxhp"],0]');
  });

  const roll = (name: string, options: Partial<ItemRoll> = {}): ItemRoll => ({
    key: name,
    name,
    label: name,
    value: 1,
    observedValue: 1,
    observedValues: [1],
    variable: true,
    important: false,
    uncertain: false,
    ...options,
  });
  const difference = (key: string, own: string, other: string, impact: "minor" | "major" | "unknown" = "minor") => ({ key, label: key, own, other, impact });

  it.each([
    ["a measured roll within its range", difference("maxhp", "80", "70"), 0.5],
    ["a roll without a range", difference("tohit", "10", "20"), 0.5],
    ["an unmeasured difference", difference("maxhp", "80", "Unknown"), 1],
    ["an empty text", difference("maxhp", "", "70"), 1],
    ["an unknown impact below the floor", difference("maxhp", "80", "79", "unknown"), 0.5],
    ["a difference no roll has", difference("item_magicbonus", "10", "20"), 0.5],
    ["all resistances through the fire roll", difference("all-resist", "20", "30"), 1],
  ])("scores %s", (_case, scored, contribution) => {
    // Three natural rolls of weight 1; the quantity line is no natural roll.
    const rolls = [roll("maxhp", { min: 60, max: 80 }), roll("tohit"), roll("fireresist", { min: 10, max: 20 }), roll("quantity")];
    expect(naturalDistance([scored], rolls)).toBeCloseTo(contribution / 3, 12);
  });

  it("weighs skills by 4 and light radius by 0.1, and never divides by less than 1", () => {
    const rolls = [roll("item_allskills", { important: true, min: 1, max: 3 }), roll("item_lightradius"), roll("quantity")];
    expect(naturalDistance([difference("item_allskills", "2", "3")], rolls)).toBeCloseTo((4 * 0.5) / 4.1, 12);
    expect(naturalDistance([difference("item_lightradius", "1", "Unknown")], [roll("item_lightradius")])).toBeCloseTo(0.1, 12);
    expect(naturalDistance([difference("all-resist", "20", "30")], [roll("fireresist", { min: 10, max: 20 })])).toBe(1);
  });
});
