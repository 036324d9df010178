import { describe, expect, it } from "vitest";
import { cubeCorruptions } from "../tables/cube-corruptions";
import { CORRUPTION_NAMES_BY_STAT, corruptionNamesForRoll } from "./corruptions";

const UNION = [
  "all_resist",
  "coldresist",
  "curse_effectiveness",
  "curse_resistance",
  "damageresist",
  "dexterity",
  "dmg%",
  "dmg-max",
  "dmg-min",
  "energy",
  "fireresist",
  "hpregen",
  "indestruct",
  "item_addexperience",
  "item_allskills",
  "item_armor_percent",
  "item_cannotbefrozen",
  "item_crushingblow",
  "item_damagetargetac",
  "item_deadlystrike",
  "item_demon_tohit",
  "item_demondamage_percent",
  "item_fasterattackrate",
  "item_fasterblockrate",
  "item_fastercastrate",
  "item_fastergethitrate",
  "item_fastermovevelocity",
  "item_fractionaltargetac",
  "item_goldbonus",
  "item_healafterhit",
  "item_healafterkill",
  "item_ignoretargetac",
  "item_lightradius",
  "item_magicbonus",
  "item_manaafterkill",
  "item_maxhp_percent",
  "item_numsockets",
  "item_pierce",
  "item_req_percent",
  "item_thorns_perlevel",
  "item_undead_tohit",
  "item_undeaddamage_percent",
  "lifedrainmindam",
  "lightresist",
  "magic_damage_reduction",
  "manadrainmindam",
  "manarecoverybonus",
  "maxcoldresist",
  "maxdamage_percent",
  "maxfireresist",
  "maxhp",
  "maxlightresist",
  "maxmana",
  "maxpoisonresist",
  "normal_damage_reduction",
  "passive_cold_mastery",
  "passive_cold_pierce",
  "passive_fire_mastery",
  "passive_fire_pierce",
  "passive_ltng_mastery",
  "passive_ltng_pierce",
  "passive_pois_mastery",
  "passive_pois_pierce",
  "poisonresist",
  "strength",
  "toblock",
  "tohit",
  "transform_dye",
  "vitality",
];

describe("cubeCorruptions", () => {
  it("holds 89 rows keyed 2 to 91 without 11, one or two stats each", () => {
    expect(cubeCorruptions).toHaveLength(89);
    const keys = cubeCorruptions.map((c) => c.key).sort((a, b) => a - b);
    expect(keys).toEqual([...Array(90).keys()].map((i) => i + 2).filter((k) => k !== 11));
    expect(cubeCorruptions.filter((c) => c.stats.length === 1)).toHaveLength(59);
    expect(cubeCorruptions.filter((c) => c.stats.length === 2)).toHaveLength(30);
    expect(cubeCorruptions.every((c) => c.kind === "item.corruption")).toBe(true);
    expect(cubeCorruptions.filter((c) => c.stats.every((s) => s.stat.startsWith("map-"))).map((c) => c.key)).toEqual([
      78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
    ]);
  });

  it("keeps the rows in id order with the telling rows", () => {
    const ids = cubeCorruptions.map((c) => c.id).filter((id) => id !== undefined);
    expect(ids).toEqual([...ids].sort((a, b) => a! - b!));
    expect(cubeCorruptions[0]).toMatchObject({ id: 345, key: 78 });
    expect(cubeCorruptions.at(-1)).toEqual({
      id: 748,
      kind: "item.corruption",
      key: 73,
      stats: [
        { stat: "block", min: 10, max: 20 },
        { stat: "block1", min: 10, max: 10 },
      ],
    });
    const byKey = (key: number) => cubeCorruptions.find((c) => c.key === key);
    expect(byKey(6)?.stats).toEqual([{ stat: "ease", min: -25, max: -50 }]);
    expect(byKey(51)).toMatchObject({
      id: 530,
      stats: [
        { stat: "res-all", min: 5, max: 10 },
        { stat: "dye", min: 10, max: 10 },
      ],
    });
    expect(byKey(32)).toMatchObject({ id: 421, stats: [{ stat: "sock", min: 1, max: 6 }] });
  });
});

describe("corruptionNamesForRoll", () => {
  it("maps 74 property codes, none of them a map code", () => {
    expect(CORRUPTION_NAMES_BY_STAT.size).toBe(74);
    expect([...CORRUPTION_NAMES_BY_STAT.keys()].some((code) => code.startsWith("map-"))).toBe(false);
    expect(CORRUPTION_NAMES_BY_STAT.get("swing2")).toEqual(["item_fasterattackrate"]);
    expect(CORRUPTION_NAMES_BY_STAT.get("constructor")).toBeUndefined();
  });

  it.each([
    [2, ["dmg%", "maxdamage_percent"]],
    [17, ["dmg%", "lifedrainmindam", "maxdamage_percent"]],
    [22, ["dmg%", "item_fasterattackrate", "maxdamage_percent"]],
    [32, ["item_numsockets"]],
    [51, ["all_resist", "coldresist", "fireresist", "lightresist", "poisonresist", "transform_dye"]],
    [65, ["dexterity", "energy", "strength", "vitality"]],
    [72, ["maxcoldresist", "maxfireresist", "maxlightresist", "maxpoisonresist"]],
    [73, ["item_fasterblockrate", "toblock"]],
    [91, ["item_damagetargetac"]],
    [16, ["item_fastercastrate"]],
    [42, ["item_fastercastrate"]],
    [27, ["item_allskills"]],
    [50, ["item_allskills"]],
  ])("roll %i gives %j", (roll, names) => {
    expect(corruptionNamesForRoll(roll)).toEqual(names);
  });

  it.each([11, 0, 1, -3, 92, 1000, 2.5, Number.NaN, 78, 79, 82, 84, 86, 87, 88])("roll %d gives null", (roll) => {
    expect(corruptionNamesForRoll(roll)).toBeNull();
  });

  it("answers 78 rows and a union of the 69 stated names", () => {
    const answers = cubeCorruptions.map((c) => corruptionNamesForRoll(c.key));
    expect(answers.filter((a) => a !== null)).toHaveLength(78);
    expect([...new Set(answers.flatMap((a) => a ?? []))].sort()).toEqual(UNION);
  });
});
