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
  it("does the resistance bookkeeping", () => {
    setAffixes(affix([["res-fire", 0, 5, 20]]), affix([["res-all", 0, 3, 10]]), affix([["res-ltng", 0, 5, 15]]), affix([["res-all", 0, 4, 8]]));
    const ring = (stats: Item["stats"]) => item({ stats });
    // The single highest resistance counts its own rows and the all-resist rows, then the all-resist range on top.
    expect(bhStatRange(ring(resists(30, 15, 15, 15)), 39)).toEqual({ min: 6, max: 30 });
    expect(bhStatRange(ring(resists(30, 15, 15, 15)), 41)).toEqual({ min: 3, max: 10 });
    // A higher line later in stat order turns the single resistance off.
    expect(bhStatRange(ring(resists(15, 15, 30, 40)), 43)).toEqual({ min: 3, max: 10 });
    expect(bhStatRange(ring(resists(15, 15, 30, 40)), 45)).toEqual({ min: 6, max: 20 });
    // Equal values: the first line is no single resistance once the others are not lower.
    expect(bhStatRange(ring(resists(15, 15, 15, 15)), 39)).toEqual({ min: 3, max: 10 });
    // Without all four resistances every row that sets the stat counts, with nothing added.
    expect(bhStatRange(ring([{ stat_id: 39, name: "", value: 30 }]), 39)).toEqual({ min: 3, max: 20 });
    expect(
      bhStatRange(
        ring([
          { stat_id: 39, name: "" },
          { stat_id: 41, name: "", value: 20 },
        ]),
        41,
      ),
    ).toEqual({ min: 3, max: 15 });
  });

  it("ends the walk at the first AutoMagic row when the base names no AutoMagic group", () => {
    setAffixes(affix([["str", 0, 2, 5]]), affix([["str", 0, 1, 50]], { auto: 1 }), affix([["str", 0, 3, 99]]));
    expect(bhStatRange(item({ type: "Phase Blade" }), 0)).toEqual({ min: 1, max: 99 });
    expect(bhStatRange(item({ type: "Long Sword" }), 0)).toEqual({ min: 2, max: 5 });
  });

  it("takes the damage partner of the last matching row", () => {
    const withPartner = affix([
      ["fire-min", 0, 1, 5],
      ["fire-max", 0, 10, 20],
    ]);
    const alone = affix([["fire-min", 0, 2, 8]]);
    setAffixes(withPartner, alone);
    expect(bhStatRange(item({}), 48)).toEqual({ min: 1, max: 8 });
    setAffixes(alone, withPartner);
    expect(bhStatRange(item({}), 48)).toEqual({ min: 1, max: 8, to: { min: 10, max: 20 } });
    setAffixes(affix([["dmg-fire", 0, 3, 9]]));
    expect(bhStatRange(item({}), 48)).toBeNull();
  });

  it("starts the maximum at 0 and treats a running minimum of 0 as unset", () => {
    setAffixes(affix([["red-ac", 0, -10, -5]]), affix([["red-ac", 0, -20, -8]]));
    expect(bhStatRange(item({}), 31)).toEqual({ min: -20, max: 0 });
    setAffixes(affix([["red-ac", 0, 0, 4]]), affix([["red-ac", 0, 6, 9]]));
    expect(bhStatRange(item({}), 31)).toEqual({ min: 6, max: 9 });
  });

  it("skips rows by version, level, spawnable and rare flags and item types", () => {
    setAffixes(
      affix([["str", 0, 1, 2]], { version: 0 }),
      affix([["str", 0, 3, 4]], { level: 100 }),
      affix([["str", 0, 5, 6]], { level: 60 }),
      affix([["str", 0, 7, 8]], { spawn: 0 }),
      affix([["str", 0, 9, 10]], { rare: 0 }),
      affix([["str", 0, 11, 12]], { etypes: ["misc"] }),
      affix([["str", 0, 13, 14]], { itypes: ["tors"] }),
      affix([["str", 0, 15, 16]]),
    );
    const at = (quality: string, iLevel: number | undefined = 99) => bhStatRange(item({ quality, iLevel }), 0);
    expect(at("Magic")).toEqual({ min: 5, max: 16 });
    expect(at("Magic", 50)).toEqual({ min: 9, max: 16 });
    expect(at("Rare")).toEqual({ min: 5, max: 16 });
    expect(at("Crafted")).toEqual({ min: 5, max: 16 });
    expect(at("Rare", 59)).toEqual({ min: 15, max: 16 });
    expect(at("Rare", 0)).toBeNull();
    expect(bhStatRange({ ...item({}), iLevel: undefined }, 0)).toBeNull();
    setAffixes(affix([["str", 0, 7, 8]], { spawn: 0 }), affix([["str", 0, 15, 16]]));
    expect(at("Rare")).toEqual({ min: 15, max: 16 });
    expect(at("Crafted")).toEqual({ min: 7, max: 16 });
  });

  it("gives none for an unknown base", () => {
    setAffixes(affix([["str", 0, 1, 5]]));
    expect(bhStatRange(item({ type: "No Such Base" }), 0)).toBeNull();
    expect(bhStatRange(item({ type: "constructor" }), 0)).toBeNull();
  });
});

describe("fixed rows", () => {
  const unique = (slots: (Mod | null)[], o: Partial<Item> = {}) => {
    fixture.uniques = Object.assign(Object.create(null), { Thing: slots });
    return item({ quality: "Unique", name: "Thing", ...o });
  };

  it("adds an all-resistances or all-attributes slot on top", () => {
    expect(
      bhStatRange(
        unique([
          ["res-fire", 0, 10, 20],
          ["res-all", 0, 5, 7],
        ]),
        39,
      ),
    ).toEqual({ min: 15, max: 27 });
    expect(
      bhStatRange(
        unique([
          ["all-stats", 0, 2, 4],
          ["str", 0, 10, 10],
        ]),
        0,
      ),
    ).toEqual({ min: 12, max: 14 });
    expect(bhStatRange(unique([["res-all", 0, 5, 7]]), 41)).toEqual({ min: 5, max: 7 });
  });

  it("stops at the first empty slot or unknown property", () => {
    expect(bhStatRange(unique([["block", 0, 20, 20], null, ["res-fire", 0, 10, 20]]), 39)).toBeNull();
    expect(
      bhStatRange(
        unique([
          ["*vit", 0, 1, 5],
          ["res-fire", 0, 10, 20],
        ]),
        39,
      ),
    ).toBeNull();
    expect(bhStatRange(unique([["res-fire", 0, 10, 20], null]), 39)).toEqual({ min: 10, max: 20 });
  });

  it("divides per-level stats by 8 and meets the first function-17 slot for 219", () => {
    expect(bhStatRange(unique([["hp/lvl", 0, 8, 12]]), 216)).toEqual({ min: 1, max: 1.5, perLevel: true });
    expect(bhStatRange(unique([["mag%/lvl", 0, 8, 12]]), 219)).toEqual({ min: 1, max: 1.5, perLevel: true });
    expect(
      bhStatRange(
        unique([
          ["dmg%", 0, 250, 300],
          ["mag%/lvl", 0, 8, 12],
        ]),
        219,
      ),
    ).toEqual({ min: 31.25, max: 37.5, perLevel: true });
    expect(bhStatRange(unique([["dmg-max", 0, 8, 16]]), 218)).toEqual({ min: 1, max: 2, perLevel: true });
  });

  it("matches damage groups, partners and skill parameters", () => {
    expect(bhStatRange(unique([["dmg%", 0, 100, 150]]), 18)).toEqual({ min: 100, max: 150 });
    expect(bhStatRange(unique([["dmg-max", 0, 5, 9]]), 24)).toEqual({ min: 5, max: 9 });
    expect(
      bhStatRange(
        unique([
          ["sec-min", 0, 3, 3],
          ["dmg-max", 0, 7, 12],
        ]),
        23,
      ),
    ).toEqual({ min: 3, max: 3, to: { min: 7, max: 12 } });
    expect(
      bhStatRange(
        unique([
          ["min-dmg", 0, 3, 5],
          ["dmg-max", 0, 7, 12],
        ]),
        21,
      ),
    ).toEqual({ min: 3, max: 5 });
    expect(
      bhStatRange(
        unique([
          ["min-dmg", 0, 3, 5],
          ["max-dmg", 0, 7, 7],
        ]),
        21,
      ),
    ).toBeNull();
    expect(
      bhStatRange(
        unique([
          ["fire-min", 0, 6, 6],
          ["fire-max", 0, 8, 8],
        ]),
        48,
      ),
    ).toBeNull();
    expect(bhStatRange(unique([["skill", 225, 2, 3]]), 107, 225)).toEqual({ min: 2, max: 3 });
    expect(bhStatRange(unique([["skill", 225, 2, 3]]), 107, 26)).toBeNull();
    expect(bhStatRange(unique([["ama", 0, 1, 2]]), 83, 3)).toEqual({ min: 1, max: 2 });
    expect(bhStatRange(unique([["randclassskill", 3, 1, 2]]), 83, 3)).toBeNull();
    expect(bhStatRange(unique([["skilltab", 4, 1, 3]]), 188, 9)).toEqual({ min: 1, max: 3 });
    expect(bhStatRange(unique([["hit-skill", 54, 10, 3]]), 198, 54)).toBeNull();
    expect(bhStatRange(unique([["charged", 49, 1, 50]]), 204, 49)).toBeNull();
    expect(bhStatRange(unique([["block", 0, 20, 20]]), 20)).toBeNull();
  });

  it("looks unique and set items up by game key and quality only", () => {
    fixture.sets = Object.assign(Object.create(null), { Piece: [["block", 0, 10, 20]] });
    const set = item({ quality: "Set", name: "Piece" });
    expect(bhStatRange(set, 20)).toEqual({ min: 10, max: 20 });
    expect(bhStatRange({ ...set, quality: "Unique" }, 20)).toBeNull();
    expect(bhStatRange({ ...set, quality: "Normal" }, 20)).toBeNull();
    expect(bhStatRange({ ...set, name: "" }, 20)).toBeNull();
    expect(bhStatRange({ ...set, name: "constructor" }, 20)).toBeNull();
    expect(fixedMods({ ...set, name: "__proto__" })).toBeNull();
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

  it("chooses the first class row that fits the base", () => {
    expect(bhStatRange(rw("Fortitude", "Archon Plate"), 17)).toEqual({ min: 250, max: 300 });
    expect(bhStatRange(rw("Fortitude", "Long Sword"), 17)).toEqual({ min: 300, max: 350 });
    expect(bhStatRange(rw("Fortitude", "War Staff"), 17)).toBeNull();
    expect(bhStatRange({ ...rw("Fortitude", "Long Sword"), quality: "Magic" }, 17)).toEqual({ min: 300, max: 350 });
  });

  it("takes the first candidate with one candidate or an unknown base", () => {
    expect(bhStatRange(rw("Fortitude", "No Such Base"), 17)).toEqual({ min: 250, max: 300 });
    expect(bhStatRange(rw("Wind", "Archon Plate"), 17)).toEqual({ min: 120, max: 160 });
  });

  it("answers none, without throwing, for a runeword without class rows or an unknown name", () => {
    expect(fixedMods(rw("Spirit", "Monarch"))).toBeNull();
    expect(bhStatRange(rw("Spirit", "Monarch"), 17)).toBeNull();
    expect(bhStatRange(rw("No Such Word", "Monarch"), 17)).toBeNull();
    expect(bhStatRange(rw("constructor", "Monarch"), 17)).toBeNull();
  });
});

describe("typeChain", () => {
  it("walks the parents depth first, each once", () => {
    expect([...typeChain("swor")]).toEqual(["swor", "mgen", "mele", "weap", "gen"]);
    expect([...typeChain("loop")]).toEqual(["loop", "loop2"]);
    expect([...typeChain("zzzz")]).toEqual(["zzzz"]);
    expect([...typeChain("")]).toEqual([]);
    expect([...typeChain("constructor")]).toEqual(["constructor"]);
    expect(data.itemTypes["swor"]).toEqual(["mgen"]);
  });
});
