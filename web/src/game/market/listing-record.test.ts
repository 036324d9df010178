import { describe, expect, it } from "vitest";
import type { Modifier } from "./GetMarketListingsResponse";
import { corruptionNames, isOpenListing, itemBaseCode, modifierRange } from "./listing-record";

describe("corruptionNames", () => {
  it.each<[unknown, string[]]>([
    ["item_numsockets", ["item_numsockets"]],
    [
      ["maxdamage_percent", "dmg%"],
      ["maxdamage_percent", "dmg%"],
    ],
    [["all_resist", 7, null], ["all_resist"]],
    [null, []],
    [[], []],
    [undefined, []],
    [{ name: "fireresist" }, []],
  ])("reads %j", (corruptions, names) => {
    expect(corruptionNames(corruptions)).toEqual(names);
  });
});

describe("itemBaseCode", () => {
  it.each<[{ base_code?: unknown; base?: unknown }, string | undefined]>([
    [{ base_code: "7cr", base: { id: "uap" } }, "7cr"],
    [{ base: { id: "uap", name: "Shako" } }, "uap"],
    [{ base_code: 7, base: { id: "uap" } }, "uap"],
    [{ base: { id: 7 } }, undefined],
    [{ base: null }, undefined],
    [{}, undefined],
  ])("reads %j", (item, code) => {
    expect(itemBaseCode(item)).toBe(code);
  });
});

describe("isOpenListing", () => {
  it.each<[unknown, boolean]>([
    [undefined, true],
    [null, true],
    ["", true],
    ["6650ac01", false],
    [" ", false],
    [0, false],
  ])("reads an accepted offer %j", (offer, open) => {
    const row = offer === undefined ? {} : { accepted_offer_id: offer };
    expect(isOpenListing(row)).toBe(open);
  });
});

describe("modifierRange", () => {
  it.each<[Partial<Modifier>, { min: number; max: number } | null]>([
    [
      { min: 10, max: 20 },
      { min: 10, max: 20 },
    ],
    [
      { min: 20, max: 10 },
      { min: 10, max: 20 },
    ],
    [
      { min: -5, max: -5 },
      { min: -5, max: -5 },
    ],
    [{}, null],
    [{ min: 10 }, null],
    [{ min: "10", max: 20 } as unknown as Partial<Modifier>, null],
  ])("reads %j", (line, range) => {
    expect(modifierRange(line)).toEqual(range);
  });
});
