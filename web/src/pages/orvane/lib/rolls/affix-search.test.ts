import { describe, expect, it } from "vitest";
import {
  addAffixSearchParams,
  affixSearchOptions,
  checkAffixSearch,
  defaultAffixSearch,
  hasSearchAffix,
  inventorySkillerTree,
  isMagicGrandCharm,
  isPresenceKey,
  modifierSkillerTree,
  RESIST_KEY,
  skillTreeLabel,
  supportsAffixSearch,
} from "./affix-search";
import { item } from "../../testing/ledger-fixtures";
import type { InventoryItem } from "../ledger/types";

type Line = { name: string; values: unknown[]; corrupted?: boolean };

const mod = (name: string, ...values: number[]): Line => ({ name, values });

function rare(lines: Line[], options: { baseCode?: string; quality?: string; raw?: Record<string, unknown>; corruptionRolls?: string[] } = {}): InventoryItem {
  const { baseCode = "rin", quality = "rare", raw = {}, corruptionRolls } = options;
  return item({
    name: "Test item",
    baseCode,
    attributes: { quality, modifiers: [], ...(corruptionRolls ? { corruptionRolls } : {}) },
    raw: { modifiers: lines.map((line, index) => ({ ...line, label: line.name, priority: 100 - index })), ...raw },
  });
}

const RING_LINES = [mod("item_fastercastrate", 10), mod("strength", 15), mod("maxhp", 30), mod("fireresist", 20), mod("coldresist", 25)];

const summary = (subject: InventoryItem) => affixSearchOptions(subject).map((option) => [option.key, option.recommended]);

describe("isPresenceKey", () => {
  it.each<[string, boolean]>([
    ["maxhp", true],
    [RESIST_KEY, true],
    ["a|b|c|d|e|f|g|h", true],
    ["a|b|c|d|e|f|g|h|i", false],
    ["item_singleskill{54}", true],
    ["item_singleskill{999999}", true],
    ["item_skillonhit{*,54}[0]", true],
    ["item_skillonhit{*,66|442}[0]", false],
    ["item_skillonhit", false],
    ["item_singleskill", false],
    ["item_singleskill{54,3}", false],
    ["item_singleskill{1..5}", false],
    ["item_aura|item_skillonhit{5}", false],
    ["item_aura|maxhp{5}", false],
    ["maxhp{5}", false],
    ["Maxhp", false],
    ["_maxhp", false],
    ["max-hp", false],
  ])("%s: %s", (key, expected) => {
    expect(isPresenceKey(key)).toBe(expected);
  });
});

describe("affixSearchOptions", () => {
  it("ranks a rare ring's lines and recommends the first three", () => {
    const options = affixSearchOptions(rare(RING_LINES));
    expect(options).toEqual([
      { key: "item_fastercastrate", label: "Faster Cast Rate", values: [10], recommended: true },
      { key: RESIST_KEY, label: "Resistances (any element)", values: [20, 25], recommended: true },
      { key: "maxhp", label: "to Life", values: [30], recommended: true },
      { key: "strength", label: "to Strength", values: [15], recommended: false },
    ]);
    expect(defaultAffixSearch(rare(RING_LINES))).toEqual({ version: 1, keys: [RESIST_KEY, "item_fastercastrate", "maxhp"] });
  });

  it.each<[string, string, Line[], [string, boolean][]]>([
    [
      "gloves lower cast rate behind strength",
      "xtg",
      RING_LINES,
      [
        [RESIST_KEY, true],
        ["maxhp", true],
        ["strength", true],
        ["item_fastercastrate", false],
      ],
    ],
    [
      "a physical weapon ranks damage, speed, skills, then cast rate",
      "6lw",
      [mod("item_fastercastrate", 10), mod("item_singleskill", 6, 2), mod("item_fasterattackrate", 20), mod("maxdamage_percent", 250, 250)],
      [
        ["maxdamage_percent", true],
        ["item_fasterattackrate", true],
        ["item_singleskill{6}", true],
        ["item_fastercastrate", false],
      ],
    ],
    [
      "boots rank run speed and resistances first",
      "xtb",
      [mod("maxhp", 30), mod("item_fastermovevelocity", 20), mod("lightresist", 10)],
      [
        ["item_fastermovevelocity", true],
        [RESIST_KEY, true],
        ["maxhp", true],
      ],
    ],
    [
      "an amulet prefers class skills; ties fall back to key order",
      "amu",
      [mod("item_singleskill", 54, 2), mod("item_addclassskills", 1, 2), mod("item_nonclassskill", 54, 1), mod("dexterity", 5), mod("energy", 5)],
      [
        ["item_addclassskills{1}", true],
        ["item_nonclassskill{54}", true],
        ["item_singleskill{54}", true],
        ["dexterity", false],
        ["energy", false],
      ],
    ],
    [
      "lines of no value above 0 and lines of priority 0 are never recommended",
      "rin",
      [mod("maxhp", 0), mod("strength", -5), mod("item_lightradius", 2), mod("dexterity", 3)],
      [
        ["maxhp", false],
        ["dexterity", true],
        ["strength", false],
        ["item_lightradius", false],
      ],
    ],
    [
      "omitted, empty and unfilterable lines are not offered",
      "rin",
      [
        mod("armorclass", 50),
        mod("item_numsockets", 2),
        mod("maxhp"),
        { name: "strength", values: [5, "x"] },
        mod("item_skillonhit", 5, 66, 10),
        mod("item_skillonhit", 5, 54, 10),
      ],
      [["item_skillonhit{*,54}[0]", false]],
    ],
  ])("%s", (_, baseCode, lines, expected) => {
    expect(summary(rare(lines, { baseCode }))).toEqual(expected);
  });

  it("merges corrupted lines into one option and marks its label once", () => {
    const lines = [mod("fireresist", 20), { ...mod("coldresist", 10), corrupted: true }, mod("lightresist", 5), mod("maxhp", 40)];
    const options = affixSearchOptions(rare(lines, { corruptionRolls: ["lightresist", "maxhp"] }));
    expect(options.map((option) => [option.label, option.values])).toEqual([
      ["Resistances (any element) (corruption)", [20, 10, 5]],
      ["to Life (corruption)", [40]],
    ]);
  });

  it("labels enhanced damage without its sign, number and percent sign", () => {
    expect(affixSearchOptions(rare([mod("maxdamage_percent", 100, 100)]))[0]?.label).toBe("Enhanced Damage");
  });

  it.each<[string, string, Record<string, unknown>]>([
    ["a unique", "unique", {}],
    ["a magic item", "magic", {}],
    ["a set item", "set", {}],
    ["a runeword", "rare", { is_runeword: true }],
  ])("offers nothing on %s", (_, quality, raw) => {
    const subject = rare(RING_LINES, { quality, raw });
    expect(supportsAffixSearch(subject)).toBe(false);
    expect(affixSearchOptions(subject)).toEqual([]);
  });

  it("accepts rare and crafted in any letter case and with blanks", () => {
    expect(supportsAffixSearch(rare(RING_LINES, { quality: " Crafted " }))).toBe(true);
    expect(supportsAffixSearch(rare(RING_LINES, { quality: "RARE" }))).toBe(true);
  });
});

describe("checkAffixSearch", () => {
  const ring = rare([...RING_LINES, mod("dexterity", 0)]);
  const fits = (profile: unknown) => ({ fits: true, profile });

  it("returns the profile with its keys sorted, the default when none is given", () => {
    expect(checkAffixSearch(ring)).toEqual(fits(defaultAffixSearch(ring)));
    expect(checkAffixSearch(ring, { version: 1, keys: ["strength", "dexterity"] })).toEqual(fits({ version: 1, keys: ["dexterity", "strength"] }));
    expect(checkAffixSearch(ring, { version: 1, keys: [] })).toEqual(fits({ version: 1, keys: [] }));
  });

  it.each<[string, InventoryItem, unknown, string | undefined]>([
    [
      "a unique, even with an empty profile",
      rare(RING_LINES, { quality: "unique" }),
      { version: 1, keys: [] },
      "Affix searches are available for rare and crafted items",
    ],
    ["version 2", ring, { version: 2, keys: ["maxhp"] }, undefined],
    ["four keys", ring, { version: 1, keys: ["maxhp", "strength", "dexterity", RESIST_KEY] }, undefined],
    ["a duplicate key", ring, { version: 1, keys: ["maxhp", "maxhp"] }, undefined],
    ["an empty key", ring, { version: 1, keys: [""] }, undefined],
    ["an extra field", ring, { version: 1, keys: ["maxhp"], labels: [] }, undefined],
    ["no record at all", ring, null, undefined],
    ["a key the item lacks", ring, { version: 1, keys: ["maxhp", "vitality"] }, "Select only affixes present on this item"],
    ["a single resistance instead of the resistance key", ring, { version: 1, keys: ["fireresist"] }, "Select only affixes present on this item"],
  ])("refuses %s", (_, subject, config, refusal) => {
    expect(checkAffixSearch(subject, config)).toStrictEqual(refusal === undefined ? { fits: false } : { fits: false, refusal });
  });
});

describe("addAffixSearchParams", () => {
  it("writes the exact filter keys of the resistance key and a single skill", () => {
    const params = new URLSearchParams();
    addAffixSearchParams(params, { version: 1, keys: [RESIST_KEY, "item_singleskill{54}"] });
    expect([...params]).toEqual([
      ["item.modifiers[$all][0][$elemMatch][name][$in][0]", "all_resist"],
      ["item.modifiers[$all][0][$elemMatch][name][$in][1]", "fireresist"],
      ["item.modifiers[$all][0][$elemMatch][name][$in][2]", "coldresist"],
      ["item.modifiers[$all][0][$elemMatch][name][$in][3]", "lightresist"],
      ["item.modifiers[$all][0][$elemMatch][name][$in][4]", "poisonresist"],
      ["item.modifiers[$all][1][$elemMatch][name]", "item_singleskill"],
      ["item.modifiers[$all][1][$elemMatch][values.0]", "54"],
    ]);
  });

  it("pins a chance-to-cast skill in slot 1, replaces keys set again and adds nothing for an empty profile", () => {
    const params = new URLSearchParams([["item.modifiers[$all][0][$elemMatch][name]", "old"]]);
    addAffixSearchParams(params, { version: 1, keys: ["item_skillonhit{*,54}[0]"] });
    expect([...params]).toEqual([
      ["item.modifiers[$all][0][$elemMatch][name]", "item_skillonhit"],
      ["item.modifiers[$all][0][$elemMatch][values.1]", "54"],
    ]);
    const empty = new URLSearchParams();
    addAffixSearchParams(empty, { version: 1, keys: [] });
    expect(empty.toString()).toBe("");
  });
});

describe("hasSearchAffix", () => {
  const subject = rare([mod("item_singleskill", 54, 3), mod("coldresist", 10)]);
  it.each<[string, boolean]>([
    ["item_singleskill{54}", true],
    ["item_singleskill{55}", false],
    [RESIST_KEY, true],
    ["maxhp", false],
  ])("%s: %s", (key, expected) => {
    expect(hasSearchAffix(subject, key)).toBe(expected);
  });
});

describe("skill trees", () => {
  const charm = (saved: Line[], raw?: Line[], quality = "magic", baseCode = "cm3"): InventoryItem =>
    item({
      baseCode,
      attributes: { quality, modifiers: saved as InventoryItem["attributes"]["modifiers"] },
      raw: raw === undefined ? {} : { modifiers: raw },
    });
  const tab = (...values: number[]) => mod("item_addskill_tab", ...values);

  it.each<[string, InventoryItem, number | null | undefined, string]>([
    ["raw and saved lines agree", charm([tab(8, 1)], [tab(8, 1)]), 8, "Sorceress Fire Skills"],
    ["only saved lines", charm([tab(8, 1)]), 8, "Sorceress Fire Skills"],
    ["a level of 0", charm([tab(8, 0)], [tab(8, 0)]), null, "Unknown"],
    ["two skill-tab lines", charm([tab(8, 1), tab(9, 1)], [tab(8, 1), tab(9, 1)]), null, "Unknown"],
    ["no skill-tab line", charm([mod("maxhp", 30)], [mod("maxhp", 30)]), undefined, "No skill tree"],
    ["raw tab 8 against saved tab 9", charm([tab(9, 1)], [tab(8, 1)]), null, "Unknown"],
    ["a raw line the saved lines lack", charm([], [tab(8, 1)]), null, "Unknown"],
    ["a rare grand charm", charm([tab(8, 1)], [tab(8, 1)], "rare"), undefined, "No skill tree"],
    ["a magic small charm", charm([tab(8, 1)], [tab(8, 1)], "magic", "cm1"), undefined, "No skill tree"],
  ])("%s", (_, subject, tree, label) => {
    expect(inventorySkillerTree(subject)).toBe(tree);
    expect(skillTreeLabel(inventorySkillerTree(subject))).toBe(label);
  });

  it.each<[unknown, number | null | undefined]>([
    ["not a list", null],
    [[], undefined],
    [[{ name: "item_addskill_tab", values: [0, 1] }], 0],
    [[{ name: "item_addskill_tab", values: [8, 1, 1] }], null],
    [[{ name: "item_addskill_tab", values: [8.5, 1] }], null],
    [[{ name: "item_addskill_tab", values: [-1, 1] }], null],
    [[{ name: "item_addskill_tab", values: ["8", 1] }], null],
    [[{ name: "item_addskill_tab" }], null],
    [[["item_addskill_tab", [8, 1]], { name: "maxhp", values: [5] }], undefined],
  ])("reads the tree of %j as %s", (modifiers, tree) => {
    expect(modifierSkillerTree(modifiers)).toBe(tree);
  });

  it("labels a tab the property list does not know by its key", () => {
    expect(skillTreeLabel(999)).toBe("item_addskill_tab{999}");
  });

  it("knows a magic grand charm in any letter case of its quality", () => {
    expect(isMagicGrandCharm(charm([], undefined, "Magic"))).toBe(true);
    expect(isMagicGrandCharm(charm([], undefined, "magic", "cm2"))).toBe(false);
  });
});
