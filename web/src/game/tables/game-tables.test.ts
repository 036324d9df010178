import { cpSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { SOCKET_CAPS } from "./socket-caps.data";
import { STAT_RANGE_DATA as D, type TxtMod, type TxtSlots } from "./stat-ranges.data";
import { TOOLTIP_DATA } from "./tooltip.data";
import { typeChain } from "../rules/stat-ranges";

const WEB = resolve(__dirname, "../../..");
const DATA = resolve(WEB, "../../shared/game-data");
const GENERATOR = resolve(WEB, "scripts/generate-game-tables.mjs");
const hasData = existsSync(DATA);
// The tables lie beside the repository; CI always has them, so there their absence is a fault.
const requireData = process.env.CI === "true";

interface Generator {
  buildTables(folder: string): unknown;
  renderModules(tables: unknown): Record<string, string>;
}
const loadGenerator = async (): Promise<Generator> => (await import(/* @vite-ignore */ GENERATOR)) as Generator;

const isMod = (m: unknown): m is TxtMod => Array.isArray(m) && m.length === 4 && typeof m[0] === "string" && m.slice(1).every((n) => Number.isInteger(n));
const slotsOk = (slots: TxtSlots) => slots.every((s) => s === null || isMod(s)) && (slots.length === 0 || slots.at(-1) !== null);

describe("stat range data invariants", () => {
  it("keeps the item-type tree closed: every parent and every base's type is a key", () => {
    for (const parents of Object.values(D.itemTypes)) for (const p of parents) expect(D.itemTypes[p]).toBeDefined();
    for (const [type, flag] of Object.values(D.bases)) {
      expect(D.itemTypes[type], type).toBeDefined();
      expect([0, 1]).toContain(flag);
    }
  });

  it("puts the AutoMagic rows as exactly the last block of affixes", () => {
    const firstAuto = D.affixes.findIndex((a) => a[0] === 1);
    expect(firstAuto).toBeGreaterThan(0);
    expect(D.affixes.slice(firstAuto).every((a) => a[0] === 1)).toBe(true);
    for (const a of D.affixes) {
      expect(a).toHaveLength(11);
      expect(a[7].length, a[8]).toBeGreaterThanOrEqual(1);
      expect(a[7].length).toBeLessThanOrEqual(3);
      expect(a[7].every(isMod)).toBe(true);
    }
  });

  it("gives every property seven stats ending at the first -1 and seven function codes", () => {
    for (const [stats, funcs] of Object.values(D.props)) {
      expect(stats).toHaveLength(7);
      expect(funcs).toHaveLength(7);
      const end = stats.indexOf(-1);
      if (end >= 0) expect(stats.slice(end).every((s) => s === -1)).toBe(true);
    }
  });

  it("shapes unique, set and runeword rows as slot arrays", () => {
    for (const slots of [...Object.values(D.uniques), ...Object.values(D.sets)]) expect(slotsOk(slots)).toBe(true);
    for (const slots of Object.values(D.sets)) expect(slots.length).toBeLessThanOrEqual(19);
    for (const rows of Object.values(D.runewords)) {
      expect(rows.length).toBeGreaterThanOrEqual(1);
      for (const [itypes, etypes, mods] of rows) {
        expect(Array.isArray(itypes) && Array.isArray(etypes)).toBe(true);
        expect(mods.length).toBeLessThanOrEqual(7);
        expect(mods.every(isMod)).toBe(true);
      }
    }
  });

  it.each([
    ["skill", "Loyalty Bow", "strafe", 26],
    ["skill", "Loyalty Bow", "dopplezon", 28],
    ["skill", "Sacred Totem", "AmpDmg", 66],
    ["skill", "Sacred Totem", "LowRes", 91],
    ["hit-skill", "Lacerator", "AmpDmg Proc", 442],
    ["hit-skill", "Ebonbane", "Weaken", 72],
    ["charged", "Metalgrid", "Iron Maiden Proc", 444],
    ["oskill", "Metalgrid", "IronGolem", 90],
    ["oskill", "Runeword4", "Wearbear", 228],
    ["equipped-skill", "Skyfall", "Thunder Storm SelfAura", -1],
  ])("numbers the %s parameter of %s named %j as %i", (code, key, _name, par) => {
    const slots = D.uniques[key] ?? D.runewords[key]?.[0]?.[2] ?? [];
    expect(slots.filter((s) => s?.[0] === code).map((s) => s![1])).toContain(par);
  });

  it.each([
    ["Axe of Fechmar", "Fechmars Axe"],
    ["The Chieftain", "The Chieftan"],
    ["Skull Splitter", "Mindrend"],
  ])("never keys a unique by its display name %j", (display, key) => {
    expect(D.uniques[display]).toBeUndefined();
    expect(D.uniques[key]).toBeDefined();
  });

  it.each(["constructor", "__proto__", "toString", "hasOwnProperty"])("finds no row for %j", (name) => {
    for (const table of [D.props, D.itemTypes, D.bases, D.uniques, D.sets, D.runewords, TOOLTIP_DATA.bases, SOCKET_CAPS]) {
      expect(table[name]).toBeUndefined();
    }
  });

  it("keeps the telling rows", () => {
    expect(D.props["res-all"]).toEqual([
      [39, 41, 43, 45, -1, -1, -1],
      [1, 3, 3, 3, 0, 0, 0],
    ]);
    expect(D.props["dmg%"]).toEqual([
      [-1, -1, -1, -1, -1, -1, -1],
      [7, 0, 0, 0, 0, 0, 0],
    ]);
    expect(D.props["dmg-fire"]).toEqual([
      [48, 49, -1, -1, -1, -1, -1],
      [15, 16, 0, 0, 0, 0, 0],
    ]);
    expect(D.props["dmg-cold"]).toEqual([
      [54, 55, 56, -1, -1, -1, -1],
      [15, 16, 17, 0, 0, 0, 0],
    ]);
    expect(D.props["randclassskill1"]?.[1][0]).toBe(36);
    expect(D.props["dmg%/lvl"]).toEqual([
      [219, -1, -1, -1, -1, -1, -1],
      [17, 0, 0, 0, 0, 0, 0],
    ]);
    expect(D.itemTypes["swor"]).toEqual(["mgen"]);
    expect(D.itemTypes["mgen"]).toEqual(["mele", "gen"]);
    expect(D.itemTypes["h2h"]).toEqual(["mele", "assn"]);
    expect(D.itemTypes["orb"]).toEqual(["weap", "sorc"]);
    expect(D.itemTypes["2hcs"]).toEqual(["2hsw", "pala"]);
    expect(D.itemTypes["weap"]).toEqual([]);
    expect([D.bases["7cr"], D.bases["7cr2"], D.bases["cap"], D.bases["aqv"], D.bases["cm1"], D.bases["rin"], D.bases["r01"]]).toEqual([
      ["swor", 1],
      ["2hcs", 1],
      ["helm", 0],
      ["bowq", 1],
      ["scha", 0],
      ["ring", 0],
      ["rune", 0],
    ]);
    expect(D.affixes[0]).toEqual([0, 0, 7, 1, 1, ["tors", "helm", "shld", "ring", "amul"], [], [["red-dmg", 0, 1, 1]], "of Health", 5, 0]);
    const vita = D.affixes.find((a) => a[8] === "of Vita" && a[2] === 110)!;
    expect([vita[0], vita[1], vita[5], vita[6], vita[7], vita[9]]).toEqual([0, 100, ["lcha"], [], [["hp", 0, 46, 50]], 97]);
    expect(D.affixes.find((a) => a[0] === 1 && a[8] === "Shimmering")).toEqual([
      1,
      100,
      1,
      1,
      1,
      ["armo", "weap"],
      [],
      [["res-all", 0, 5, 10]],
      "Shimmering",
      3,
      0,
    ]);
    expect(D.affixes.at(-1)).toEqual([
      1,
      100,
      1,
      1,
      1,
      ["tkni"],
      [],
      [
        ["crit-strike-multiplier", 0, 15, 15],
        ["splash", 358, 100, 1],
      ],
      "Throwing Knife",
      1,
      0,
    ]);
    expect(D.uniques["The Gnasher"]).toEqual([
      ["str", 0, 8, 8],
      ["openwounds", 0, 50, 50],
      ["crush", 0, 20, 20],
      ["dmg%", 0, 40, 50],
      ["deep-wounds", 0, 2, 2],
      null,
      null,
      null,
      null,
      null,
      null,
      ["splash", 358, 100, 1],
    ]);
    expect(D.uniques["Darkfear"]).toEqual([]);
    expect(D.uniques["Skullder's Ire"]?.slice(-2).map((s) => s?.[0])).toEqual(["*vit", "*enr"]);
    expect(D.sets["Civerb's Ward"]).toEqual([
      ["ac", 0, 30, 60],
      ["block", 0, 30, 30],
      null,
      null,
      null,
      null,
      null,
      null,
      null,
      ["red-dmg%", 0, 10, 10],
      null,
      ["res-pois", 0, 25, 26],
    ]);
    const fortitude = D.runewords["Runeword41"]!;
    expect(fortitude.map(([itypes, etypes, mods]) => [itypes, etypes, mods[0], mods[1]])).toEqual([
      [["tors"], [], ["ac%", 0, 200, 200], ["dmg%", 0, 250, 300]],
      [["weap"], [], ["ac%", 0, 200, 200], ["dmg%", 0, 300, 350]],
    ]);
    expect(D.runewords["Runeword97"]).toEqual([
      [
        ["h2h"],
        [],
        [
          ["att%", 0, 10, 10],
          ["dmg%", 0, 80, 120],
          ["dmg-fire", 0, 12, 32],
          ["res-all", 0, 15, 15],
          ["str", 0, 6, 6],
          ["dex", 0, 6, 6],
          ["block2", 0, 30, 30],
        ],
      ],
    ]);
    expect(D.runewords["Runeword56"]).toEqual([[[], [], []]]);
    expect(Object.keys(D.runewords).filter((k) => D.runewords[k]!.length === 2)).toEqual([
      "Runeword17",
      "Runeword26",
      "Runeword95",
      "Runeword130",
      "Runeword41",
      "Runeword25",
      "Runeword60",
      "Runeword103",
    ]);
    expect(D.affixes.filter((a) => a[7][0]?.[0] === "map-mon-extra-mag")).toHaveLength(3);
  });
});

describe("tooltip bases and socket caps", () => {
  it("give the tooltip table the keys of the stat range bases, in their order", () => {
    expect(Object.keys(TOOLTIP_DATA.bases)).toEqual(Object.keys(D.bases));
  });

  it.each([
    ["hax", [0, 0, 0, 0, [3, 6], 0, 0]],
    ["lax", [0, 35, 0, -10, 0, [6, 13], 0]],
    ["7cr", [54, 25, 136, -30, [39, 44], 0, 0]],
    ["7cr2", [54, 25, 136, -30, 0, [87, 111], 0]],
    ["7gd", [63, 189, 110, 5, [31, 81], [73, 144], 0]],
    ["jav", [0, 0, 0, -10, [1, 5], 0, [6, 10]]],
    ["cap", [0, 0, 0, 0, 0, 0, 0]],
    ["uap", [43, 50, 0, 0, 0, 0, 0]],
    ["r01", [11, 0, 0, 0, 0, 0, 0]],
    ["t51", [80, 0, 0, 0, 0, 0, 0]],
  ])("tooltip row %s", (code, row) => {
    expect(TOOLTIP_DATA.bases[code]).toEqual(row);
  });

  it("keeps socket caps sorted, within 1 to 6, never decreasing, on known bases", () => {
    const keys = Object.keys(SOCKET_CAPS);
    expect(keys).toEqual([...keys].sort());
    for (const [code, caps] of Object.entries(SOCKET_CAPS)) {
      expect(D.bases[code], code).toBeDefined();
      expect(caps).toHaveLength(3);
      expect(caps.every((n) => Number.isInteger(n) && n >= 1 && n <= 6)).toBe(true);
      expect(caps[0] <= caps[1] && caps[1] <= caps[2]).toBe(true);
    }
  });

  it.each([
    ["2ax", [4, 5, 5]],
    ["7ga", [4, 5, 6]],
    ["6ws", [5, 6, 6]],
    ["7gd", [3, 4, 6]],
    ["ktr", [2, 2, 2]],
    ["ci0", [1, 2, 2]],
    ["ci3", [1, 2, 3]],
    ["uap", [2, 2, 2]],
    ["xuc", [1, 1, 1]],
    ["ywn", [1, 1, 1]],
    ["aqv", [1, 1, 1]],
    ["aqv2", [2, 2, 2]],
  ])("socket caps of %s", (code, caps) => {
    expect(SOCKET_CAPS[code]).toEqual(caps);
  });

  it("holds 450 socket rows: 288 weapons, 156 armour pieces and shields, 6 quivers", () => {
    const family = (code: string) => {
      const chain = typeChain(D.bases[code]![0]);
      return chain.has("weap") ? "weapon" : chain.has("misl") ? "quiver" : "armour";
    };
    const counts = new Map<string, number>();
    for (const code of Object.keys(SOCKET_CAPS)) counts.set(family(code), (counts.get(family(code)) ?? 0) + 1);
    expect(Object.keys(SOCKET_CAPS)).toHaveLength(450);
    expect(Object.fromEntries(counts)).toEqual({ weapon: 288, armour: 156, quiver: 6 });
  });

  it.each(["7cr", "7cr2", "glv", "hbw", "dr7", "rin", "amu", "ram", "cm1", "jew", "lgl", "lbt", "lbl", "rbe"])("has no socket row for %s", (code) => {
    expect(SOCKET_CAPS[code]).toBeUndefined();
  });
});

describe.skipIf(!hasData && !requireData)("generator over the game's data tables", () => {
  beforeAll(() => {
    if (!hasData) throw new Error(`no game data tables at ${DATA}`);
  });
  const table = (file: string) => {
    const [header, ...lines] = readFileSync(join(DATA, file), "utf8")
      .split("\n")
      .filter((l) => l !== "");
    const cols = header!.split("\t");
    return lines.map((l) => new Map(l.split("\t").map((v, i) => [cols[i]!, v]))).filter((r) => r.values().next().value !== "Expansion");
  };
  const distinct = (rows: Map<string, string>[], col: string, keep = (_: Map<string, string>) => true) =>
    new Set(
      rows
        .filter(keep)
        .map((r) => r.get(col)!)
        .filter((v) => v !== ""),
    ).size;
  const named = (file: string) => table(file).filter((r) => r.get("Name") !== "" && [1, 2, 3].some((j) => r.get(`mod${j}code`) !== "")).length;

  it("writes byte-identical modules, the committed ones, on every run", async () => {
    const { buildTables, renderModules } = await loadGenerator();
    const first = renderModules(buildTables(DATA));
    const second = renderModules(buildTables(DATA));
    expect(second).toEqual(first);
    for (const [file, text] of Object.entries(first)) expect(readFileSync(join(__dirname, file), "utf8"), file).toBe(text);
  });

  it("carries as many rows as the tables it read", () => {
    expect(Object.keys(D.props)).toHaveLength(distinct(table("Properties.txt"), "code"));
    expect(Object.keys(D.itemTypes)).toHaveLength(distinct(table("ItemTypes.txt"), "Code"));
    const baseRows = ["Armor.txt", "Weapons.txt", "Misc.txt"].flatMap(table);
    expect(Object.keys(D.bases)).toHaveLength(distinct(baseRows, "code"));
    expect(Object.values(D.bases).filter(([, flag]) => flag === 1)).toHaveLength(distinct(baseRows, "code", (r) => r.get("auto prefix") !== ""));
    const suffixes = named("MagicSuffix.txt");
    const prefixes = named("MagicPrefix.txt");
    const auto = named("AutoMagic.txt");
    expect(D.affixes).toHaveLength(suffixes + prefixes + auto);
    expect(D.affixes.filter((a) => a[0] === 1)).toHaveLength(auto);
    expect(Object.keys(D.uniques)).toHaveLength(distinct(table("UniqueItems.txt"), "index", (r) => r.get("code") !== ""));
    expect(Object.keys(D.sets)).toHaveLength(distinct(table("SetItems.txt"), "index"));
    expect(Object.keys(D.runewords)).toHaveLength(distinct(table("Runes.txt"), "Name"));
  });

  it("refuses a table whose header it does not recognise", async () => {
    const { buildTables } = await loadGenerator();
    const folder = mkdtempSync(join(tmpdir(), "game-tables-"));
    writeFileSync(join(folder, "Properties.txt"), "code\tfunc1\tstatOne\nac\t1\tarmorclass\n");
    expect(() => buildTables(folder)).toThrow(/Properties\.txt: unrecognised header, column "stat1" is missing/);
  });

  it("refuses a skill parameter it cannot number", async () => {
    const { buildTables } = await loadGenerator();
    const folder = mkdtempSync(join(tmpdir(), "game-tables-"));
    cpSync(DATA, folder, { recursive: true });
    const runes = join(folder, "Runes.txt");
    writeFileSync(runes, readFileSync(runes, "utf8").replace("\tstrafe\t", "\tStrafe Mastery\t"));
    expect(() => buildTables(folder)).toThrow(/Runes Loyalty Bow: parameter "Strafe Mastery" names no skill we know/);
  });
});
