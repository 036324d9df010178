import { describe, expect, it } from "vitest";
import { itemCorruptions } from "./item-utils";

describe("itemCorruptions", () => {
  it.each([[{}], [{ corruptions: null }], [{ corruptions: "sockets" }], [{ corruptions: { 0: "sockets" } }]])("of %j is empty", (item) => {
    expect(itemCorruptions(item)).toEqual([]);
  });

  it("returns the item's own list", () => {
    const corruptions = ["item_numsockets", "res-all"];
    expect(itemCorruptions({ corruptions })).toBe(corruptions);
  });
});
