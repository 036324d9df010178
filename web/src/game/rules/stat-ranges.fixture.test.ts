import { describe, expect, it, vi } from "vitest";
import type { StatRangeData, TxtAffix, TxtMod } from "../tables/stat-ranges.data";

type Mod = TxtMod;
const fixture = vi.hoisted(() => {
  const none = [-1, -1, -1, -1, -1, -1];
  const one = (stat: number, fn = 1) => [
    [stat, ...none],
    [fn, 0, 0, 0, 0, 0, 0],
  ];
  return {
    props: {
      "res-all": [
        [39, 41, 43, 45, -1, -1, -1],
        [1, 3, 3, 3, 0, 0, 0],
      ],
      "res-fire": one(39),
      "res-ltng": one(41),
      "res-cold": one(43),
      "dmg%": [
        [-1, ...none],
        [7, 0, 0, 0, 0, 0, 0],
      ],
      "dmg-min": [
        [-1, ...none],
        [5, 0, 0, 0, 0, 0, 0],
      ],
      "dmg-max": [
        [-1, ...none],
        [6, 0, 0, 0, 0, 0, 0],
      ],
      "dmg-fire": [
        [48, 49, -1, -1, -1, -1, -1],
        [15, 16, 0, 0, 0, 0, 0],
      ],
      "fire-min": one(48),
      "fire-max": one(49),
      "min-dmg": one(21),
      "max-dmg": one(22),
      "sec-min": one(23),
      str: one(0),
      "all-stats": [
        [0, 1, 2, 3, -1, -1, -1],
        [1, 3, 3, 3, 0, 0, 0],
      ],
      skill: one(107, 22),
      ama: one(83, 21),
      randclassskill: one(83, 36),
      skilltab: one(188, 10),
      "hp/lvl": one(216, 17),
      "mag%/lvl": one(240, 17),
      "hit-skill": one(198, 11),
      charged: one(204, 24),
      "red-ac": one(31),
      block: one(20),
    },
    itemTypes: {
      swor: ["mgen"],
      mgen: ["mele", "gen"],
      mele: ["weap"],
      weap: [],
      gen: [],
      ring: ["misc"],
      misc: [],
      tors: ["armo"],
      armo: [],
      staf: ["weap"],
      loop: ["loop2", ""],
      loop2: ["loop"],
    },
    bases: { "7cr": ["swor", 1], lsd: ["swor", 0], rin: ["ring", 0], utp: ["tors", 0], wst: ["staf", 0] },
    affixes: [] as unknown[],
    uniques: {} as Record<string, unknown>,
    sets: {} as Record<string, unknown>,
    runewords: {} as Record<string, unknown>,
  };
});
vi.mock("../tables/stat-ranges.data", () => ({ STAT_RANGE_DATA: fixture }));

const { bhStatRange, fixedMods, typeChain } = await import("./stat-ranges");
type Item = Parameters<typeof bhStatRange>[0];
type Range = ReturnType<typeof bhStatRange>;

const ALL = ["weap", "armo", "ring"];
/** [automagic, version, level, spawnable, rare, itypes, etypes, mods] */
const affix = (
  mods: Mod[],
  o: Partial<{ auto: 0 | 1; version: number; level: number; spawn: 0 | 1; rare: 0 | 1; itypes: string[]; etypes: string[] }> = {},
): TxtAffix => [o.auto ?? 0, o.version ?? 100, o.level ?? 1, o.spawn ?? 1, o.rare ?? 1, o.itypes ?? ALL, o.etypes ?? [], mods, "affix", 1, 0];
const setAffixes = (...rows: TxtAffix[]) => {
  fixture.affixes = rows;
};
const item = (o: Partial<Item>): Item => ({ name: "", quality: "Rare", type: "Ring", iLevel: 99, isRuneword: false, runeword: "", stats: [], ...o });
const resists = (fire: number, light: number, cold: number, poison: number) =>
  [
    [39, fire],
    [41, light],
    [43, cold],
    [45, poison],
  ].map(([stat_id, value]) => ({ stat_id: stat_id!, name: "", value }));
const data = fixture as unknown as StatRangeData;

describe("affix branch", () => {
  const RESIST_ROWS = [affix([["res-fire", 0, 5, 20]]), affix([["res-all", 0, 3, 10]]), affix([["res-ltng", 0, 5, 15]]), affix([["res-all", 0, 4, 8]])];
  it.each<[string, Item["stats"], number, Range]>([
    // The single highest resistance counts its own rows and the all-resist rows, then the all-resist range on top.
    ["the single highest resistance", resists(30, 15, 15, 15), 39, { min: 6, max: 30 }],
    ["a resistance below the highest", resists(30, 15, 15, 15), 41, { min: 3, max: 10 }],
    // A higher line later in stat order turns the single resistance off.
    ["a high resistance before a higher one", resists(15, 15, 30, 40), 43, { min: 3, max: 10 }],
    ["the highest resistance, last in stat order", resists(15, 15, 30, 40), 45, { min: 6, max: 20 }],
    // Equal values: the first line is no single resistance once the others are not lower.
    ["the first of four equal resistances", resists(15, 15, 15, 15), 39, { min: 3, max: 10 }],
    // Without all four resistances every row that sets the stat counts, with nothing added.
    ["a resistance alone", [{ stat_id: 39, name: "", value: 30 }], 39, { min: 3, max: 20 }],
    [
      "a resistance beside one without a value",
      [
        { stat_id: 39, name: "" },
        { stat_id: 41, name: "", value: 20 },
      ],
      41,
      { min: 3, max: 15 },
    ],
  ])("does the resistance bookkeeping for %s", (_, stats, stat, expected) => {
    setAffixes(...RESIST_ROWS);
    expect(bhStatRange(item({ stats }), stat)).toEqual(expected);
  });

  it.each([
    ["Phase Blade", { min: 1, max: 99 }],
    ["Long Sword", { min: 2, max: 5 }],
  ])("ends the walk at the first AutoMagic row when the base names no AutoMagic group: %s", (type, expected) => {
    setAffixes(affix([["str", 0, 2, 5]]), affix([["str", 0, 1, 50]], { auto: 1 }), affix([["str", 0, 3, 99]]));
    expect(bhStatRange(item({ type }), 0)).toEqual(expected);
  });

  const withPartner = affix([
    ["fire-min", 0, 1, 5],
    ["fire-max", 0, 10, 20],
  ]);
  const alone = affix([["fire-min", 0, 2, 8]]);
  it.each<[string, TxtAffix[], number, Range]>([
    // The damage partner is the last matching row's.
    ["a partnered row before a lone one", [withPartner, alone], 48, { min: 1, max: 8 }],
    ["a lone row before a partnered one", [alone, withPartner], 48, { min: 1, max: 8, to: { min: 10, max: 20 } }],
    ["a group row only", [affix([["dmg-fire", 0, 3, 9]])], 48, null],
    // The maximum starts at 0 and a running minimum of 0 counts as unset.
    ["negative rows", [affix([["red-ac", 0, -10, -5]]), affix([["red-ac", 0, -20, -8]])], 31, { min: -20, max: 0 }],
    ["a row from 0", [affix([["red-ac", 0, 0, 4]]), affix([["red-ac", 0, 6, 9]])], 31, { min: 6, max: 9 }],
  ])("ranges over %s", (_, rows, stat, expected) => {
    setAffixes(...rows);
    expect(bhStatRange(item({}), stat)).toEqual(expected);
  });

  const FLAGGED_ROWS = [
    affix([["str", 0, 1, 2]], { version: 0 }),
    affix([["str", 0, 3, 4]], { level: 100 }),
    affix([["str", 0, 5, 6]], { level: 60 }),
    affix([["str", 0, 7, 8]], { spawn: 0 }),
    affix([["str", 0, 9, 10]], { rare: 0 }),
    affix([["str", 0, 11, 12]], { etypes: ["misc"] }),
    affix([["str", 0, 13, 14]], { itypes: ["tors"] }),
    affix([["str", 0, 15, 16]]),
  ];
  const UNSPAWNABLE_ROWS = [affix([["str", 0, 7, 8]], { spawn: 0 }), affix([["str", 0, 15, 16]])];
  it.each<[string, string, number | undefined, TxtAffix[], Range]>([
    ["all rows", "Magic", 99, FLAGGED_ROWS, { min: 5, max: 16 }],
    ["all rows", "Magic", 50, FLAGGED_ROWS, { min: 9, max: 16 }],
    ["all rows", "Rare", 99, FLAGGED_ROWS, { min: 5, max: 16 }],
    ["all rows", "Crafted", 99, FLAGGED_ROWS, { min: 5, max: 16 }],
    ["all rows", "Rare", 59, FLAGGED_ROWS, { min: 15, max: 16 }],
    ["all rows", "Rare", 0, FLAGGED_ROWS, null],
    ["all rows", "Rare", undefined, FLAGGED_ROWS, null],
    ["an unspawnable row", "Rare", 99, UNSPAWNABLE_ROWS, { min: 15, max: 16 }],
    ["an unspawnable row", "Crafted", 99, UNSPAWNABLE_ROWS, { min: 7, max: 16 }],
  ])("skips rows by version, level, spawnable and rare flags and item types: %s, a %s item of level %s", (_, quality, iLevel, rows, expected) => {
    setAffixes(...rows);
    expect(bhStatRange(item({ quality, iLevel }), 0)).toEqual(expected);
  });

  it.each(["No Such Base", "constructor"])("gives none for an unknown base %j", (type) => {
    setAffixes(affix([["str", 0, 1, 5]]));
    expect(bhStatRange(item({ type }), 0)).toBeNull();
  });
});

describe("fixed rows", () => {
  const unique = (slots: (Mod | null)[], o: Partial<Item> = {}) => {
    fixture.uniques = Object.assign(Object.create(null), { Thing: slots });
    return item({ quality: "Unique", name: "Thing", ...o });
  };

  // [case, stat, parameter, range, ...the unique's slots]
  it.each<[string, number, number, Range, ...(Mod | null)[]]>([
    // An all-resistances or all-attributes slot adds on top.
    ["a resistance and all resistances", 39, 0, { min: 15, max: 27 }, ["res-fire", 0, 10, 20], ["res-all", 0, 5, 7]],
    ["all attributes and one", 0, 0, { min: 12, max: 14 }, ["all-stats", 0, 2, 4], ["str", 0, 10, 10]],
    ["all resistances alone", 41, 0, { min: 5, max: 7 }, ["res-all", 0, 5, 7]],
    // The walk stops at the first empty slot or unknown property.
    ["a row after an empty slot", 39, 0, null, ["block", 0, 20, 20], null, ["res-fire", 0, 10, 20]],
    ["a row after an unknown property", 39, 0, null, ["*vit", 0, 1, 5], ["res-fire", 0, 10, 20]],
    ["a row before an empty slot", 39, 0, { min: 10, max: 20 }, ["res-fire", 0, 10, 20], null],
    // Per-level stats are divided by 8; 219 meets the first function-17 slot.
    ["life per level", 216, 0, { min: 1, max: 1.5, perLevel: true }, ["hp/lvl", 0, 8, 12]],
    ["magic find per level", 219, 0, { min: 1, max: 1.5, perLevel: true }, ["mag%/lvl", 0, 8, 12]],
    ["magic find per level after enhanced damage", 219, 0, { min: 31.25, max: 37.5, perLevel: true }, ["dmg%", 0, 250, 300], ["mag%/lvl", 0, 8, 12]],
    ["maximum damage read per level", 218, 0, { min: 1, max: 2, perLevel: true }, ["dmg-max", 0, 8, 16]],
    // Damage groups, partners and skill parameters.
    ["enhanced damage", 18, 0, { min: 100, max: 150 }, ["dmg%", 0, 100, 150]],
    ["maximum damage", 24, 0, { min: 5, max: 9 }, ["dmg-max", 0, 5, 9]],
    ["a secondary minimum with its maximum", 23, 0, { min: 3, max: 3, to: { min: 7, max: 12 } }, ["sec-min", 0, 3, 3], ["dmg-max", 0, 7, 12]],
    ["a minimum beside the group maximum", 21, 0, { min: 3, max: 5 }, ["min-dmg", 0, 3, 5], ["dmg-max", 0, 7, 12]],
    ["a minimum with its own maximum", 21, 0, null, ["min-dmg", 0, 3, 5], ["max-dmg", 0, 7, 7]],
    ["fixed fire damage", 48, 0, null, ["fire-min", 0, 6, 6], ["fire-max", 0, 8, 8]],
    ["a skill of the asked parameter", 107, 225, { min: 2, max: 3 }, ["skill", 225, 2, 3]],
    ["a skill of another parameter", 107, 26, null, ["skill", 225, 2, 3]],
    ["class skills", 83, 3, { min: 1, max: 2 }, ["ama", 0, 1, 2]],
    ["random class skills", 83, 3, null, ["randclassskill", 3, 1, 2]],
    ["a skill tab", 188, 9, { min: 1, max: 3 }, ["skilltab", 4, 1, 3]],
    ["a skill on hit", 198, 54, null, ["hit-skill", 54, 10, 3]],
    ["charges", 204, 49, null, ["charged", 49, 1, 50]],
    ["block", 20, 0, null, ["block", 0, 20, 20]],
  ])("ranges over %s", (_, stat, param, expected, ...slots) => {
    expect(bhStatRange(unique(slots), stat, param)).toEqual(expected);
  });

  describe("unique and set items, looked up by game key and quality only", () => {
    fixture.sets = Object.assign(Object.create(null), { Piece: [["block", 0, 10, 20]] });
    const set = item({ quality: "Set", name: "Piece" });

    it("find the set row", () => {
      expect(bhStatRange(set, 20)).toEqual({ min: 10, max: 20 });
      expect(fixedMods({ ...set, name: "__proto__" })).toBeNull();
    });

    it.each<[string, Partial<Item>]>([
      ["the quality Unique", { quality: "Unique" }],
      ["the quality Normal", { quality: "Normal" }],
      ["no name", { name: "" }],
      ["the name constructor", { name: "constructor" }],
    ])("find none with %s", (_, change) => {
      expect(bhStatRange({ ...set, ...change }, 20)).toBeNull();
    });
  });
});

describe("runewords", () => {
  fixture.runewords = Object.assign(Object.create(null), {
    Runeword41: [
      [["tors"], [], [["dmg%", 0, 250, 300]]],
      [["weap"], ["staf"], [["dmg%", 0, 300, 350]]],
    ],
    "Wind Staff": [[["staf"], [], [["dmg%", 0, 120, 160]]]],
  });
  const rw = (runeword: string, type: string) => item({ quality: "Normal", isRuneword: true, runeword, type });

  it.each<[string, string, string, Range]>([
    // The first class row that fits the base.
    ["Fortitude", "Archon Plate", "Normal", { min: 250, max: 300 }],
    ["Fortitude", "Long Sword", "Normal", { min: 300, max: 350 }],
    ["Fortitude", "War Staff", "Normal", null],
    ["Fortitude", "Long Sword", "Magic", { min: 300, max: 350 }],
    // The first candidate, with one candidate or an unknown base.
    ["Fortitude", "No Such Base", "Normal", { min: 250, max: 300 }],
    ["Wind", "Archon Plate", "Normal", { min: 120, max: 160 }],
    // None, without throwing, for a runeword without class rows or an unknown name.
    ["Spirit", "Monarch", "Normal", null],
    ["No Such Word", "Monarch", "Normal", null],
    ["constructor", "Monarch", "Normal", null],
  ])("ranges over %s on %s of quality %s", (runeword, type, quality, expected) => {
    expect(bhStatRange({ ...rw(runeword, type), quality }, 17)).toEqual(expected);
  });

  it("gives no fixed rows for a runeword without class rows", () => {
    expect(fixedMods(rw("Spirit", "Monarch"))).toBeNull();
  });
});

describe("typeChain", () => {
  it.each([
    ["swor", ["swor", "mgen", "mele", "weap", "gen"]],
    ["loop", ["loop", "loop2"]],
    ["zzzz", ["zzzz"]],
    ["", []],
    ["constructor", ["constructor"]],
  ])("walks the parents of %j depth first, each once", (type, chain) => {
    expect([...typeChain(type)]).toEqual(chain);
  });

  it("reads the fixture's item-type tree", () => {
    expect(data.itemTypes["swor"]).toEqual(["mgen"]);
  });
});
