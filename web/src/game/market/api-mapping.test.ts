import { describe, expect, it } from "vitest";
import { RUNE_NAME_TO_BASE_CODE } from "./api-mapping";

describe("RUNE_NAME_TO_BASE_CODE", () => {
  const byCode = new Map(Object.entries(RUNE_NAME_TO_BASE_CODE).map(([name, code]) => [code, name]));

  it("maps the 33 runes to r01 to r33 in rune order", () => {
    const entries = Object.entries(RUNE_NAME_TO_BASE_CODE);
    expect(entries).toHaveLength(33);
    expect(entries[0]).toEqual(["El Rune", "r01"]);
    expect(RUNE_NAME_TO_BASE_CODE["Ber Rune"]).toBe("r30");
    expect(entries.at(-1)).toEqual(["Zod Rune", "r33"]);
    expect(new Set(Object.values(RUNE_NAME_TO_BASE_CODE)).size).toBe(33);
  });

  it("inverts to name a rune balance by its base code", () => {
    expect(byCode.get("r33")).toBe("Zod Rune");
    expect(byCode.get("r10")).toBe("Thul Rune");
    expect(byCode.get("r34")).toBeUndefined();
    expect(byCode.get("jew")).toBeUndefined();
  });
});
