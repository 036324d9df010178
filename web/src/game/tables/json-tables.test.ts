import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonTables } from "./json-tables";

afterEach(() => vi.restoreAllMocks());

/** A fresh copy of the generated modules, imported as the page does at start. */
async function generatedTables() {
  vi.resetModules();
  const { STAT_RANGE_DATA } = await import("./stat-ranges.data");
  const { TOOLTIP_DATA } = await import("./tooltip.data");
  return { STAT_RANGE_DATA, TOOLTIP_DATA };
}

describe("tables parsed on first use", () => {
  it("parse nothing at import, then the text once, at the first look-up", async () => {
    const parse = vi.spyOn(JSON, "parse");
    const { STAT_RANGE_DATA, TOOLTIP_DATA } = await generatedTables();
    expect(parse).not.toHaveBeenCalled();
    expect(STAT_RANGE_DATA.bases["7cr"]).toEqual(["swor", 1]);
    expect(STAT_RANGE_DATA.props["str"]).toBeDefined();
    expect(STAT_RANGE_DATA.affixes.length).toBeGreaterThan(0);
    expect(parse).toHaveBeenCalledTimes(1);
    expect(TOOLTIP_DATA.bases["7cr"]).toBeDefined();
    expect(parse).toHaveBeenCalledTimes(2);
  });

  // One look-up in each table against the committed data.
  it.each<[string, (tables: Awaited<ReturnType<typeof generatedTables>>) => unknown, unknown]>([
    [
      "props",
      ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.props["res-all"],
      [
        [39, 41, 43, 45, -1, -1, -1],
        [1, 3, 3, 3, 0, 0, 0],
      ],
    ],
    ["itemTypes", ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.itemTypes["h2h"], ["mele", "assn"]],
    ["bases", ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.bases["7cr"], ["swor", 1]],
    [
      "affixes",
      ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.affixes[0],
      [0, 0, 7, 1, 1, ["tors", "helm", "shld", "ring", "amul"], [], [["red-dmg", 0, 1, 1]], "of Health", 5, 0],
    ],
    [
      "uniques",
      ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.uniques["The Gnasher"],
      [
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
      ],
    ],
    [
      "sets",
      ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.sets["Civerb's Ward"],
      [["ac", 0, 30, 60], ["block", 0, 30, 30], null, null, null, null, null, null, null, ["red-dmg%", 0, 10, 10], null, ["res-pois", 0, 25, 26]],
    ],
    [
      "runewords",
      ({ STAT_RANGE_DATA }) => STAT_RANGE_DATA.runewords["Runeword97"],
      [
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
      ],
    ],
    ["tooltip bases", ({ TOOLTIP_DATA }) => TOOLTIP_DATA.bases["7cr"], [54, 25, 136, -30, [39, 44], 0, 0]],
  ])("answer a look-up in %s as the committed data does", async (_, lookUp, expected) => {
    expect(lookUp(await generatedTables())).toEqual(expected);
  });

  it("give null-prototype records and lists as they are, the same object on every read, in a frozen record", () => {
    const tables = jsonTables<{ names: Record<string, number>; rows: number[][] }>('{"names":{"a":1},"rows":[[1,2]]}', ["names"], ["rows"]);
    expect(Object.getPrototypeOf(tables.names)).toBeNull();
    expect(tables.names["constructor"]).toBeUndefined();
    expect(tables.names).toEqual({ a: 1 });
    expect(tables.rows).toEqual([[1, 2]]);
    expect(tables.names).toBe(tables.names);
    expect(tables.rows).toBe(tables.rows);
    expect(Object.isFrozen(tables)).toBe(true);
    expect(Object.keys(tables)).toEqual(["names", "rows"]);
  });
});
