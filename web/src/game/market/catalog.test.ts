import { describe, expect, it } from "vitest";
import { SITE_ITEM_TYPES } from "./catalog.data";
import { SITE_BASE_NAME_BY_CODE, SITE_TYPE_BY_BASE } from "./catalog";
import { WEAPON_GROUPS } from "./weapon-groups";
import { RUNE_NAME_TO_BASE_CODE } from "./api-mapping";

const inCodes = (...codes: string[]): string => `{"$in": [${codes.map((code) => `"${code}"`).join(", ")}]}`;
const isSorted = (labels: readonly string[]): boolean => labels.every((label, i) => i === 0 || labels[i - 1]! <= label);
const allBases = SITE_ITEM_TYPES.flatMap((type) => type.bases);
const typeNamed = (label: string) => SITE_ITEM_TYPES.find((type) => type.label === label);

describe("SITE_ITEM_TYPES", () => {
  it("holds 67 types and 696 distinct bases, ordered by label", () => {
    expect(SITE_ITEM_TYPES).toHaveLength(67);
    expect(allBases).toHaveLength(696);
    expect(new Set(allBases.map((base) => base.code)).size).toBe(696);
    expect(isSorted(SITE_ITEM_TYPES.map((type) => type.label))).toBe(true);
    for (const type of SITE_ITEM_TYPES) expect(isSorted(type.bases.map((base) => base.label))).toBe(true);
    expect(allBases.some((base) => base.code === "Any")).toBe(false);
  });

  it("writes the seven grouped types as the site's $in texts", () => {
    const grouped = SITE_ITEM_TYPES.filter((type) => type.code.startsWith("{"));
    expect(grouped.map((type) => [type.label, type.code])).toEqual([
      ["Belt", inCodes("bels", "belt")],
      ["Charm", inCodes("scha", "mcha", "lcha", "torc")],
      ["Fist Weapon", inCodes("h2h", "h2h2")],
      ["Gem", inCodes(..."gema gemd geme gemr gems gemt gemz gg3a gg3d gg3e gg3r gg3s gg3t gg3z gg4a gg4d gg4e gg4r gg4s gg4t gg4z".split(" "))],
      ["Jewelry", inCodes("amul", "ring", "amus")],
      ["Map Orb", inCodes("imma", "imra", "imrn", "upma", "scou", "rera", "upmp", "scrb", "fort")],
      ["Rune", inCodes("rune", "runs")],
    ]);
  });

  it("groups each rune, thirteen gems and the Glaive with their stacked form", () => {
    const grouped = allBases.filter((base) => base.code.startsWith("{"));
    expect(grouped).toHaveLength(47);
    for (const base of grouped) expect(base.code).toMatch(/^\{"\$in": \["(\w+)", "\1s"\]\}$/);
    const runes = typeNamed("Rune")?.bases ?? [];
    expect(runes).toHaveLength(33);
    for (const [name, code] of Object.entries(RUNE_NAME_TO_BASE_CODE)) expect(runes).toContainEqual({ code: inCodes(code, `${code}s`), label: name });
    expect(typeNamed("Javelin")?.bases).toContainEqual({ code: inCodes("glv", "glvs"), label: "Glaive" });
  });

  it("keeps the site's labels where they differ from the search form's", () => {
    const gems = typeNamed("Gem")?.bases ?? [];
    expect(gems).toHaveLength(36);
    expect(gems[0]).toEqual({ code: "gzvs", label: "" });
    expect(typeNamed("Crossbow Quiver")?.bases.map((base) => base.code)).toEqual(["cqv2", "cqv", "cqv3"]);
    expect(typeNamed("Map T5")?.bases.map((base) => base.label)).toEqual(Array(8).fill("Map"));
    for (const code of ["t18", "t2a", "t29", "t99"]) expect(SITE_BASE_NAME_BY_CODE.get(code)).toBe("");
  });
});

describe("catalogue lookups", () => {
  it.each([
    ["7cr", "swor", "Phase Blade"],
    ["7cr2", "2hcs", "Phase Blade"],
    ["btl", inCodes("h2h", "h2h2"), "Blade Talons"],
    ["gzvs", SITE_ITEM_TYPES.find((type) => type.label === "Gem")?.code, ""],
    ["rar", "tors", "Boneweave [S]"],
    ["rbe", inCodes("bels", "belt"), "Troll Belt [S]"],
    ["ram", inCodes("amul", "ring", "amus"), "Amulet [S]"],
    ["rin", inCodes("amul", "ring", "amus"), "Ring"],
    ["cm3", inCodes("scha", "mcha", "lcha", "torc"), "Grand Charm"],
    ["jew", "jewl", "Jewel"],
    ["pa7", "ashd", "Akaran Rondache"],
    ["utp", "tors", "Archon Plate"],
    ["lbt", "boot", "Boots"],
    ["t16", "t2m", "Ruined Cistern Map"],
    ["t69", "t3m", "Ruined Cistern Map"],
    [inCodes("r30", "r30s"), inCodes("rune", "runs"), "Ber Rune"],
  ])("finds %s", (code, type, name) => {
    expect(SITE_TYPE_BY_BASE.get(code)).toBe(type);
    expect(SITE_BASE_NAME_BY_CODE.get(code)).toBe(name);
  });

  it("never finds a grouped base by a raw code", () => {
    for (const code of ["r30", "r30s", "glv", "skz", "Any"]) {
      expect(SITE_TYPE_BY_BASE.get(code)).toBeUndefined();
      expect(SITE_BASE_NAME_BY_CODE.get(code)).toBeUndefined();
    }
  });
});

describe("WEAPON_GROUPS", () => {
  it("starts with every weapon type, the fist weapons one by one", () => {
    const [weapons] = WEAPON_GROUPS;
    expect(weapons?.id).toBe("weapons");
    expect(weapons?.code).toBe("weapons:weapons");
    expect(weapons?.types).toHaveLength(24);
    expect(weapons?.types).toEqual(expect.arrayContaining(["2hcs", "h2h", "h2h2", "orb", "wand"]));
    expect(weapons?.types).not.toContain(SITE_TYPE_BY_BASE.get("btl"));
    const siteCodes = SITE_ITEM_TYPES.map((type) => type.code);
    const positions = (weapons?.types ?? []).filter((code) => !code.startsWith("h2h")).map((code) => siteCodes.indexOf(code));
    expect(positions).not.toContain(-1);
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
  });
});
