import { describe, expect, it } from "vitest";
import { inspectItemRolls, savedModifiers, type ItemRoll } from "./item-rolls";
import { RANGE_NOTES } from "./stacked-affix-ranges";
import { item } from "../../testing/ledger-fixtures";
import type { InventoryItem } from "../ledger/types";

type Line = Record<string, unknown>;
type Attributes = Partial<InventoryItem["attributes"]>;

const line = (name: string, values: unknown[], label: string, extra: Line = {}): Line => ({ name, values, label, priority: 0, ...extra });

/** A saved item whose raw record holds the given lines, on top of real catalogue and table rows. */
function gear(lines: Line[], options: { name?: string; baseCode?: string; quality?: string; raw?: Line; attributes?: Attributes } = {}): InventoryItem {
  const { name = "Test item", baseCode = "rin", quality = "unique", raw = {}, attributes = {} } = options;
  return item({ name, baseCode, attributes: { quality, modifiers: [], ...attributes }, raw: { modifiers: lines, ...raw } });
}

const rune = (name: string, lines: Line[]): Line => ({ name, modifiers: lines });
const only = (rolls: ItemRoll[]): ItemRoll => {
  expect(rolls).toHaveLength(1);
  return rolls[0]!;
};

describe("savedModifiers", () => {
  it("reads raw lines before saved attributes, an empty raw list included", () => {
    const attributes = { quality: "rare", modifiers: [{ name: "strength", values: [5] }] };
    expect(savedModifiers({ raw: {}, attributes })).toEqual([{ name: "strength", values: [5], label: "strength: 5", priority: 0 }]);
    expect(savedModifiers({ raw: { modifiers: [] }, attributes })).toEqual([]);
  });

  it("drops malformed elements, defaults labels and sorts stably by priority", () => {
    const rows = savedModifiers({
      raw: {
        modifiers: [
          null,
          ["strength", [1]],
          { name: "", values: [1] },
          { name: "dexterity", values: [5, 12], priority: 1 },
          { name: "strength", values: [3, "3"], label: "+3 to Strength", priority: 5, min: 1, max: Number.NaN, corrupted: "yes" },
          { name: "vitality", values: [2], label: "", priority: 1, min: 20, max: 10, corrupted: true },
          { name: "energy", priority: Number.POSITIVE_INFINITY },
        ],
      },
      attributes: { modifiers: [] },
    });
    expect(rows).toEqual([
      { name: "strength", values: [], label: "+3 to Strength", priority: 5, min: 1 },
      { name: "dexterity", values: [5, 12], label: "dexterity: 5, 12", priority: 1 },
      { name: "vitality", values: [2], label: "vitality: 2", priority: 1, min: 20, max: 10, corrupted: true },
      { name: "energy", values: [], label: "energy", priority: 0 },
    ]);
  });
});

describe("inspectItemRolls", () => {
  it("yields no rolls for an empty raw list, whatever the saved attributes hold", () => {
    const saved = gear([], { attributes: { modifiers: [{ name: "strength", values: [5] }] } });
    expect(inspectItemRolls(saved)).toEqual([]);
  });

  it("analyses a certain line with a saved range in full", () => {
    const roll = only(inspectItemRolls(gear([line("strength", [19], "+19 to Strength", { min: 20, max: 10 })])));
    expect(roll).toEqual({
      key: "strength",
      name: "strength",
      label: "+19 to Strength",
      value: 19,
      observedValue: 19,
      observedValues: [19],
      min: 10,
      max: 20,
      grade: "near-max",
      variable: true,
      important: false,
      uncertain: false,
      amountIndex: 0,
      amountText: "19",
      amountOffset: 1,
    });
  });

  it.each<[string, Line, Partial<ItemRoll>, string[]]>([
    ["value at max", line("strength", [20], "+20 to Strength", { min: 10, max: 20 }), { grade: "max" }, []],
    ["value at exactly 0.9", line("strength", [19], "+19 to Strength", { min: 10, max: 20 }), { grade: "near-max" }, []],
    ["value below 0.9", line("strength", [18], "+18 to Strength", { min: 10, max: 20 }), {}, ["grade"]],
    ["a negative minimum", line("strength", [20], "+20 to Strength", { min: -5, max: 20 }), { variable: true }, ["grade"]],
    ["a per-level line", line("item_tohit_perlevel", [20], "+20 to Attack Rating", { min: 10, max: 20 }), { variable: true }, ["grade"]],
    ["a line based on character level", line("maxhp", [20], "+20 to Life (based on character level)", { min: 10, max: 20 }), { variable: true }, ["grade"]],
    ["a line outside the gradeable set", line("item_lightradius", [2], "+2 to Light Radius", { min: 1, max: 2 }), { variable: true }, ["grade"]],
    ["a value outside its range", line("strength", [25], "+25 to Strength", { min: 10, max: 20 }), { variable: true }, ["grade"]],
    ["a fixed range", line("strength", [10], "+10 to Strength", { min: 10, max: 10 }), { variable: false, min: 10 }, ["grade", "amountText"]],
    ["a roll whose number occurs twice", line("strength", [3], "+3 to Strength (3 sockets)", { min: 1, max: 5 }), { value: 3 }, ["amountText"]],
    [
      "a line without a range",
      line("item_lightradius", [2], "+2 to Light Radius"),
      { variable: false, value: 2 },
      ["min", "max", "grade", "amountText", "rangeKind"],
    ],
  ])("grades and highlights %s", (_, saved, expected, absent) => {
    const roll = only(inspectItemRolls(gear([saved])));
    expect(roll).toMatchObject(expected);
    for (const field of absent) expect(roll).not.toHaveProperty(field);
  });

  it.each<[string, Line, Partial<ItemRoll>]>([
    [
      "a text among the values",
      line("strength", [5, "x"], "+5 to Strength"),
      { key: "strength", observedValues: [], observedValue: null, value: null, uncertain: true },
    ],
    ["two values without a label", { name: "item_unknown_stat", values: [5, 12] }, { key: "item_unknown_stat{5}", label: "item_unknown_stat: 5, 12" }],
    [
      "a chance to cast",
      line("item_skillonhit", [5, 54, 10], "10% Chance to cast level 5 Teleport on striking"),
      { key: "item_skillonhit{*,54}[0]", amountIndex: 0, observedValue: 5, value: 5, uncertain: false },
    ],
    [
      "a single skill at index 1",
      line("item_singleskill", [54, 3], "+3 to Teleport"),
      { key: "item_singleskill{54}", amountIndex: 1, value: 3, uncertain: false, important: true },
    ],
    [
      "a single skill measured at index 0",
      line("item_singleskill", [3], "+3 to a skill"),
      { key: "item_singleskill", amountIndex: 0, observedValue: null, value: null, uncertain: true },
    ],
  ])("reads the layout of %s", (_, saved, expected) => {
    expect(only(inspectItemRolls(gear([saved])))).toMatchObject(expected);
  });

  it.each<[string, Line, Partial<InventoryItem["attributes"]>, boolean[]]>([
    ["a corrupted item without names", { corrupted: true }, {}, [true, true]],
    ["a corruption name that matches no line", { corrupted: true, corruptions: ["item_numsockets"] }, {}, [true, true]],
    ["saved corruption names that all match", {}, { corrupted: true, corruptionRolls: ["maxhp"] }, [false, true]],
    ["a raw corruption text", { corrupted: true, corruptions: "maxhp" }, {}, [false, true]],
  ])("makes lines uncertain for %s", (_, raw, attributes, uncertain) => {
    const lines = [line("strength", [15], "+15 to Strength", { priority: 2 }), line("maxhp", [30], "+30 to Life")];
    const rolls = inspectItemRolls(gear(lines, { raw, attributes }));
    expect(rolls.map((roll) => roll.uncertain)).toEqual(uncertain);
    for (const roll of rolls) expect(roll.value === null).toBe(roll.uncertain);
  });

  it("marks a single line flagged corrupted", () => {
    const rolls = inspectItemRolls(gear([line("strength", [15], "+15", { corrupted: true }), line("maxhp", [30], "+30 to Life")]));
    expect(rolls.map((roll) => roll.uncertain)).toEqual([true, false]);
  });

  it.each<[string, Line, Attributes]>([
    ["a socket element without lines", { socketed: [{ name: "Ral Rune" }] }, {}],
    ["more occupied sockets than elements", { socketed: [rune("Ral Rune", [])], socketed_count: 2 }, {}],
    ["saved socket contents beyond the elements", { socketed: [rune("Ral Rune", [])] }, { socketContents: ["a", "b"] }],
  ])("makes every line uncertain for %s", (_, raw, attributes) => {
    const rolls = inspectItemRolls(gear([line("strength", [15], "+15 to Strength"), line("maxhp", [30], "+30 to Life")], { raw, attributes }));
    expect(rolls.map((roll) => roll.uncertain)).toEqual([true, true]);
  });

  it("keeps merged physical damage lines only without sockets", () => {
    const lines = [line("mindamage", [5], "+5 to Minimum Damage"), line("maxdamage", [12], "+12 to Maximum Damage")];
    expect(inspectItemRolls(gear(lines)).map((roll) => [roll.value, roll.uncertain])).toEqual([
      [5, false],
      [12, false],
    ]);
    const socketed = gear(lines, { raw: { socketed: [rune("Ort Rune", [])] } });
    expect(inspectItemRolls(socketed).map((roll) => [roll.value, roll.uncertain])).toEqual([
      [null, true],
      [null, true],
    ]);
  });

  it("credits runes to a non-runeword bow", () => {
    const shael = rune("Shael Rune", [line("maxdamage_percent", [45, 45], "+45% Enhanced Damage")]);
    const bow = gear([line("maxdamage_percent", [530, 350], "+530% Enhanced Damage")], {
      baseCode: "6lw",
      quality: "rare",
      attributes: { level: 85 },
      raw: { socketed: [shael, shael, shael, shael] },
    });
    expect(only(inspectItemRolls(bow))).toMatchObject({ value: 350, observedValue: 530, uncertain: false, rangeKind: "combined", min: 41, max: 500 });
    expect(only(inspectItemRolls(bow))).not.toHaveProperty("amountText");
  });

  it.each<[string, number, Line[], boolean, number | null]>([
    ["sockets would add more than the total", 10, [line("fireresist", [15], "+15% fire")], false, null],
    ["the sockets add the whole total", 15, [line("fireresist", [15], "+15% fire")], false, 0],
    ["a runeword keeps its total", 15, [line("fireresist", [15], "+15% fire")], true, 15],
    ["a socket line of other parameters adds nothing", 3, [line("item_singleskill", [55, 1], "+1 to a skill")], false, 3],
  ])("splits a socketed line when %s", (_, total, socketLines, runeword, value) => {
    const name = socketLines[0]!.name as string;
    const values = name === "fireresist" ? [total] : [54, total];
    const saved = gear([line(name, values, "line")], { raw: { socketed: [rune("Ral Rune", socketLines)], is_runeword: runeword } });
    expect(only(inspectItemRolls(saved))).toMatchObject({ value, uncertain: value === null });
  });

  it("takes game-data ranges in season 14 only", () => {
    const nagel = gear([line("item_magicbonus", [40], "40% Better Chance of Getting Magic Items")], { name: "Nagelring", quality: "unique" });
    expect(only(inspectItemRolls(nagel))).toMatchObject({ min: 15, max: 40, grade: "max", amountText: "40", amountOffset: 0 });
    expect(inspectItemRolls(nagel, "s14")).toEqual(inspectItemRolls(nagel, "14"));
    for (const season of ["15", "non-ladder"]) {
      expect(only(inspectItemRolls(nagel, season))).toMatchObject({ variable: false, value: 40 });
      expect(only(inspectItemRolls(nagel, season))).not.toHaveProperty("min");
    }
  });

  it("finds a set item's table row by its display name", () => {
    const glory = gear([line("maxmana", [110], "+110 to Mana")], { name: "Taebaek's Glory", baseCode: "ush", quality: "set" });
    expect(only(inspectItemRolls(glory))).toMatchObject({ min: 100, max: 120, variable: true, value: 110 });
  });

  it("reads a runeword's skill lines from the row of its class", () => {
    const loyalty = gear([line("item_singleskill", [26, 3], "+3 to Strafe (Amazon Only)"), line("item_singleskill", [25, 3], "+3 to Jab")], {
      name: "Loyalty",
      baseCode: "6lw",
      quality: "unique",
      raw: { is_runeword: true, base: { name: "Hydra Bow" } },
    });
    const [strafe, other] = inspectItemRolls(loyalty);
    expect(strafe).toMatchObject({ key: "item_singleskill{26}", min: 2, max: 3, grade: "max", value: 3, amountText: "3" });
    expect(other).toMatchObject({ key: "item_singleskill{25}", variable: false, value: 3 });
  });

  it("lets the stacked range replace or remove the other ranges", () => {
    const lines = [line("maxmana", [8], "+8 to Mana", { min: 1, max: 5 }), line("strength", [5], "+5 to Strength", { min: 1, max: 5 })];
    const sash = gear(lines, { baseCode: "lbl", quality: "magic", attributes: { level: 10 } });
    const [mana, strength] = inspectItemRolls(sash);
    expect(mana).toMatchObject({ rangeKind: "combined", min: 3, max: 10, variable: true });
    expect(strength).toMatchObject({ rangeKind: "unverified", rangeNote: RANGE_NOTES.unresolved, variable: false });
    expect(strength).not.toHaveProperty("min");
  });

  it.each<[string, InventoryItem]>([
    ["a runeword without class rows", gear([line("strength", [5], "+5")], { name: "Not A Runeword", quality: "unique", raw: { is_runeword: true } })],
    ["an unknown base", gear([line("maxhp", [5], "+5 to Life")], { baseCode: "zzz", raw: { base: { name: 7 } } })],
    ["a skill line the engine does not know", gear([line("item_addskill_tab", [999, 2], "+2 to skills")], { quality: "magic" })],
    ["malformed raw parts", gear([line("strength", [5], "+5")], { raw: { socketed: "x", corruptions: 3, base: [], socketed_count: "2" } })],
  ])("never throws for %s", (_, saved) => {
    expect(() => inspectItemRolls(saved)).not.toThrow();
    expect(only(inspectItemRolls(saved))).not.toHaveProperty("min");
  });
});
