import { describe, expect, it } from "vitest";
import { ANY_BASE, itemTypes } from "./item-types";

const GROUPED = /^\{"\$in": \["[^"]+"(, "[^"]+")*\]\}$/;

describe("itemTypes", () => {
  const rows = itemTypes.flatMap((type) => type.bases);
  const real = itemTypes.flatMap((type) => type.bases.slice(1));

  it("holds 67 types and 764 base rows with the stated code shapes", () => {
    expect(itemTypes).toHaveLength(67);
    expect(rows).toHaveLength(764);
    expect(real).toHaveLength(697);
    expect(real.filter((b) => b.value.length === 3)).toHaveLength(587);
    expect(real.filter((b) => b.value.length === 4)).toHaveLength(63);
    expect(real.filter((b) => GROUPED.test(b.value))).toHaveLength(47);
    expect(new Set(real.map((b) => b.value)).size).toBe(696);
    expect(itemTypes.filter((t) => GROUPED.test(t.typeValue)).map((t) => t.typeLabel)).toEqual([
      "Belt",
      "Charm",
      "Fist Weapon",
      "Gem",
      "Jewelry",
      "Map Orb",
      "Rune",
    ]);
  });

  it("is ordered by type label, then Any, then base label", () => {
    const labels = itemTypes.map((t) => t.typeLabel);
    expect(labels).toEqual([...labels].sort());
    for (const type of itemTypes) {
      expect(type.bases[0]).toEqual({ label: ANY_BASE, value: ANY_BASE });
      const baseLabels = type.bases.slice(1).map((b) => b.label);
      expect(baseLabels).toEqual([...baseLabels].sort());
    }
  });

  it.each([
    ["2H Crystal Sword", "2hcs", 1],
    ["Armor", "tors", 46],
    ["Axe", "axe", 30],
    ["Belt", '{"$in": ["bels", "belt"]}', 16],
    ["Gem", expect.stringMatching(/^\{"\$in": \["gema", /), 36],
    ["Map T4", "t4m", 4],
    ["Rune", '{"$in": ["rune", "runs"]}', 33],
    ["Sword", "swor", 42],
    ["Uber Ingredient", "ubr", 35],
    ["Worldstone Shard", "corr", 3],
    ["Larzuks Malus", "lmal", 1],
  ])("type %s has value %s and %i bases besides Any", (label, value, count) => {
    const type = itemTypes.find((t) => t.typeLabel === label);
    expect(type?.typeValue).toEqual(value);
    expect(type?.bases).toHaveLength((count as number) + 1);
  });

  it("keeps the telling rows, duplicates and exact texts", () => {
    const of = (label: string) => itemTypes.find((t) => t.typeLabel === label)!.bases.slice(1);
    expect(of("Crossbow Quiver")).toEqual([
      { label: "Heavy Bolts", value: "cqv2" },
      { label: "Heavy Bolts", value: "cqv2" },
      { label: "Light Bolts", value: "cqv" },
      { label: "War Bolts", value: "cqv3" },
    ]);
    expect(of("Bow Quiver").map((b) => b.value)).toEqual(["aqv", "aqv3", "aqv2"]);
    const gems = of("Gem");
    const flawless = gems.findIndex((b) => b.label === "Flawless Amethyst");
    expect(gems.slice(flawless, flawless + 2).map((b) => b.value)).toEqual(["gzvs", "gzv"]);
    expect(gems.filter((b) => GROUPED.test(b.value))).toHaveLength(13);
    expect(of("Rune").find((b) => b.label === "El Rune")?.value).toBe('{"$in": ["r01", "r01s"]}');
    expect(of("Javelin").find((b) => b.label === "Glaive")?.value).toBe('{"$in": ["glv", "glvs"]}');
    expect(rows.filter((b) => b.label === "").map((b) => b.value)).toEqual(["t18", "t2a", "t29", "t99"]);
    expect(of("Map T5")).toEqual(["t58", "t57", "t56", "t55", "t54", "t53", "t52", "t51"].map((value) => ({ label: "Map", value })));
    expect(real.filter((b) => b.label === "Ruined Cistern Map").map((b) => b.value)).toEqual(["t16", "t69"]);
    expect(real.filter((b) => b.label.endsWith(" [S]")).map((b) => b.value)).toEqual(["rar", "rbe", "ram"]);
    expect(real.filter((b) => b.label === "Phase Blade").map((b) => b.value)).toEqual(["7cr2", "7cr"]);
    expect(real.some((b) => b.label.includes("\u2019"))).toBe(false);
    expect(of("Bow").find((b) => b.value === "hbw")?.label).toBe("Hunter's Bow");
  });

  it("is read-only", () => {
    expect(Object.isFrozen(itemTypes)).toBe(true);
    expect(Object.isFrozen(itemTypes[0]!.bases[0])).toBe(true);
  });
});
