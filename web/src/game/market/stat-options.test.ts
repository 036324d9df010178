import { describe, expect, it } from "vitest";
import { SITE_STAT_OPTIONS } from "./stat-options.data";
import { STAT_OPTIONS, statLabel } from "./stat-options";

const keys = STAT_OPTIONS.map((option) => option.key);
const siteKeys = SITE_STAT_OPTIONS.map(([key]) => key);

/** The 1-based position of a key in the property list. */
const position = (key: string): number => keys.indexOf(key) + 1;

describe("SITE_STAT_OPTIONS", () => {
  it("holds the site's 756 distinct rows in their runs", () => {
    expect(SITE_STAT_OPTIONS).toHaveLength(756);
    expect(new Set(siteKeys).size).toBe(756);
    expect(siteKeys.filter((key) => !key.includes("{") && !key.includes("|"))).toHaveLength(229);
    expect(siteKeys.filter((key) => key.includes("{"))).toHaveLength(525);
    expect([siteKeys[0], siteKeys[92], siteKeys[93], siteKeys[113], siteKeys[114], siteKeys[246]]).toEqual([
      "strength",
      "item_slow",
      "item_aura{98}",
      "item_aura{125}",
      "item_indesctructible",
      "no_wolves",
    ]);
    expect([siteKeys[247], siteKeys[254], siteKeys[275], siteKeys[512], siteKeys[513], siteKeys[750]]).toEqual([
      "item_addclassskills{0}",
      "item_addskill_tab{0}",
      "item_singleskill{6}",
      "item_singleskill{557}",
      "item_nonclassskill{6}",
      "item_nonclassskill{557}",
    ]);
  });

  it("writes every label with at most one value placeholder", () => {
    for (const [, label] of SITE_STAT_OPTIONS) expect(label.split("{X}").length).toBeLessThanOrEqual(2);
  });
});

describe("STAT_OPTIONS", () => {
  it("holds 3002 distinct keys", () => {
    expect(STAT_OPTIONS).toHaveLength(3002);
    expect(new Set(keys).size).toBe(3002);
  });

  it("puts the elemental pair entries in place of the site's min and max rows", () => {
    expect(keys.slice(28, 33)).toEqual([
      "firedam|firemindam[1]",
      "lightdam|lightmindam[1]",
      "magicdam|magicmindam[1]",
      "colddam|coldmindam[1]",
      "poisondam|poisonmindam[1]",
    ]);
    for (const element of ["fire", "light", "magic", "cold", "poison"]) {
      expect(keys).not.toContain(`${element}mindam`);
      expect(keys).not.toContain(`${element}maxdam`);
    }
    expect(keys).toContain("lifedrainmindam");
    expect(keys).toContain("manadrainmindam");
  });

  it("puts the physical damage entry before the site's maximum-damage alternatives", () => {
    expect(STAT_OPTIONS.slice(748, 752)).toEqual([
      { key: "damage", label: "Adds {X}-{Y} Damage" },
      { key: "max_damage|maxdamage|secondary_maxdamage|item_throw_maxdamage", label: "+{X} to Maximum Damage" },
      { key: "min_damage|mindamage|secondary_mindamage|item_throw_mindamage", label: "+{X} to Minimum Damage" },
      { key: "maxdamage_percent", label: "+{X} % Enhanced Damage" },
    ]);
  });

  it("generates one chance-to-cast entry per trigger and skill", () => {
    const generated = STAT_OPTIONS.slice(752);
    expect(generated).toHaveLength(2250);
    expect(generated[0]).toEqual({
      key: "item_skillonattack{*,6}[0]",
      label: "Chance to cast level {X} Magic Arrow on attack",
    });
    expect(generated.at(-1)).toEqual({
      key: "item_skillonpierce{*,383}[0]",
      label: "Chance to cast level {X} Lesser Hydra on pierce",
    });
    const onHit = generated.filter((option) => option.key.startsWith("item_skillonhit{"));
    expect(onHit).toHaveLength(225);
    expect(onHit.map((option) => option.key)).toEqual(
      expect.arrayContaining([
        "item_skillonhit{*,66|442}[0]",
        "item_skillonhit{*,72|443}[0]",
        "item_skillonhit{*,76|444}[0]",
        "item_skillonhit{*,82|445}[0]",
        "item_skillonhit{*,87|446}[0]",
        "item_skillonhit{*,91|447}[0]",
      ]),
    );
    expect(position("item_skillonhit{*,66|442}[0]")).toBeGreaterThan(752);
    expect(statLabel("item_skillonhit{*,66|442}[0]")).toBe("Chance to cast level {X} Amplify Damage on striking");
    for (const skill of [358, 359, 360, 554, 555, 556, 557]) expect(keys.some((key) => key.includes(`{*,${skill}}`))).toBe(false);
    expect(keys.some((key) => key.startsWith("item_skillonequip{") || key.startsWith("item_charged_skill{"))).toBe(false);
  });
});

describe("statLabel", () => {
  it.each([
    ["item_skilloncast{*,42}[0]", "Chance to cast level {X} Static Field on casting"],
    ["item_addskill_tab{9}", "+{X} to Sorceress Lightning Skills"],
    ["item_aura{98}", "Level {X} Might Aura When Equipped"],
    ["item_addclassskills{0}", "+{X} to Amazon Skills"],
    ["item_singleskill{6}", "+{X} to Magic Arrow (Amazon)"],
    ["item_singleskill{442}", "+{X} to Amplify Damage"],
    ["item_nonclassskill{6}", "+{X} to Magic Arrow (Oskill)"],
    ["firedam|firemindam{4..}", "Adds {X}-{Y} Fire Damage"],
    ["damage{4..}", "Adds {X}-{Y} Damage"],
    ["item_skillonhit{*,54}", "Chance to cast level {X} skill on striking"],
    ["strength|dexterity", "+{X} to Strength"],
    ["max_damage", "+{X} to Maximum Damage"],
    ["secondary_mindamage", "+{X} to Minimum Damage"],
    ["firemindam", "Adds {X}-{Y} Fire Damage"],
    ["item_addskill_tab{3}", "item_addskill_tab{3}"],
    ["firemaxdam", "firemaxdam"],
    ["dmg-max", "dmg-max"],
  ])("labels %s", (key, label) => {
    expect(statLabel(key)).toBe(label);
  });
});
