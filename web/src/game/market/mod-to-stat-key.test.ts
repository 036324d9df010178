import { describe, expect, it } from "vitest";
import { modStatValue, modToStatKey, type KeyedLine } from "./mod-to-stat-key";

describe("modToStatKey", () => {
  it.each<[string, KeyedLine, string | null]>([
    ["a plain stat", { name: "item_fastercastrate", values: [20] }, "item_fastercastrate"],
    ["all resistances", { name: "all_resist", values: [20] }, "all_resist"],
    ["a drain row that is no elemental damage", { name: "lifedrainmindam", values: [6] }, "lifedrainmindam"],
    ["a plain stat without values", { name: "item_fastercastrate", values: [] }, null],
    ["a plain stat with absent values", { name: "strength" }, null],
    ["a single skill", { name: "item_singleskill", values: [54, 3] }, "item_singleskill{54}"],
    ["a skill for any class", { name: "item_nonclassskill", values: [6, 1] }, "item_nonclassskill{6}"],
    ["a class skill line", { name: "item_addclassskills", values: [3, 2] }, "item_addclassskills{3}"],
    ["a skill tab", { name: "item_addskill_tab", values: [9, 3] }, "item_addskill_tab{9}"],
    ["an aura", { name: "item_aura", values: [123, 12] }, "item_aura{123}"],
    ["an aura the list lacks", { name: "item_aura", values: [101, 5] }, null],
    ["a chance to cast", { name: "item_skillonhit", values: [5, 54, 10] }, "item_skillonhit{*,54}[0]"],
    ["a chance to cast of a class skill", { name: "item_skillonhit", values: [5, 66, 10] }, "item_skillonhit{*,66|442}[0]"],
    ["a chance to cast of a class-less twin", { name: "item_skillonhit", values: [5, 442, 10] }, "item_skillonhit{*,66|442}[0]"],
    ["a chance to cast of an unlisted skill", { name: "item_skillonhit", values: [5, 9999, 10] }, "item_skillonhit"],
    ["a chance to cast holding the level alone", { name: "item_skillongethit", values: [5] }, "item_skillongethit"],
    ["a chance to cast with a text skill", { name: "item_skillonattack", values: [5, "54", 10] }, "item_skillonattack"],
    ["a skill when equipped", { name: "item_skillonequip", values: [5, 54] }, "item_skillonequip"],
    ["a charged skill", { name: "item_charged_skill", values: [5, 54, 20, 20] }, "item_charged_skill"],
    ["an elemental pair", { name: "firedam", values: [4, 10] }, "firedam|firemindam[1]"],
    ["an elemental pair under the min name", { name: "lightmindam", values: [2, 74] }, "lightdam|lightmindam[1]"],
    ["a cold pair with chill frames", { name: "colddam", values: [3, 5, 50] }, "colddam|coldmindam[1]"],
    ["a lone elemental min line", { name: "firemindam", values: [4] }, null],
    ["an elemental max line", { name: "firemaxdam", values: [10] }, null],
    ["a physical min line", { name: "mindamage", values: [9] }, "min_damage|mindamage|secondary_mindamage|item_throw_mindamage"],
    ["a physical max line", { name: "item_throw_maxdamage", values: [9] }, "max_damage|maxdamage|secondary_maxdamage|item_throw_maxdamage"],
    ["a merged physical pair", { name: "damage", values: [4, 14] }, "damage"],
    ["a merged pair missing its max", { name: "damage", values: [4] }, null],
    ["an elemental skill line", { name: "item_elemskill_cold", values: [0, 3] }, "item_elemskill_cold"],
    ["an elemental skill line without its amount", { name: "item_elemskill_cold", values: [3] }, null],
    ["a socket corruption marker", { name: "item_numsockets", values: [2] }, null],
    ["an unlisted name", { name: "levelreq", values: [40] }, null],
  ])("keys %s", (_case, line, key) => {
    expect(modToStatKey(line)).toBe(key);
  });
});

describe("modStatValue", () => {
  it.each<[readonly unknown[] | undefined, string, number | null]>([
    [[5, 9999, 10], "item_skillonhit", 5],
    [[5, 54, 10], "item_skillonhit{*,54}[0]", 5],
    [[0, 3], "item_elemskill_cold", 3],
    [[3, 5, 50], "colddam|coldmindam[1]", 5],
    [[4, 14], "damage", 14],
    [[54, 3], "item_singleskill{54}", 3],
    [[7, "x"], "item_singleskill{7}", null],
    [undefined, "strength", null],
    [[8, 9], "dmg-max", 8],
    [[8, 9], "item_elemskill_fire|x y", 9],
  ])("reads %j under %s", (values, key, value) => {
    expect(modStatValue(values, key)).toBe(value);
  });
});
