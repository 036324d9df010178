import { describe, expect, it } from "vitest";
import { itemTypes } from "../item-types/item-types";
import { FAMILIES, baseArtFile } from "./rare-art";

describe("FAMILIES", () => {
  it("holds 103 families with 303 distinct base names, all of them catalogue bases", () => {
    expect(FAMILIES).toHaveLength(103);
    const names = FAMILIES.flatMap((f) => f.bases);
    expect(names).toHaveLength(303);
    expect(new Set(names.map((n) => n.toLowerCase())).size).toBe(303);
    expect(FAMILIES.filter((f) => f.bases.length === 3)).toHaveLength(99);
    expect(FAMILIES.filter((f) => f.bases.length < 3).map((f) => [f.file, f.bases.length])).toEqual([
      ["invci0", 2],
      ["invci2", 1],
      ["invci3", 1],
      ["invwst", 2],
    ]);
    const labels = new Set(itemTypes.flatMap((t) => t.bases.map((b) => b.label)));
    expect(names.filter((n) => !labels.has(n))).toEqual([]);
  });

  it.each([
    ["Shako", "invcap"],
    ["sHaKo", "invcap"],
    ["War Hat", "invcap"],
    ["Phase Blade", "invcrs"],
    ["Seraph Rod", "invgsc"],
    ["Archon Staff", "invwst"],
    ["Diadem", "invci3"],
    ["Scissors Suwayyah", "invskr"],
  ])("%s has the picture %s", (base, file) => {
    expect(baseArtFile(base)).toBe(file);
  });

  it.each(["Ring", "Grand Charm", "", "constructor", "__proto__"])("%j has no family picture", (base) => {
    expect(baseArtFile(base)).toBeUndefined();
  });
});
