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
