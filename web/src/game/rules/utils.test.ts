import { describe, expect, it } from "vitest";
import { cleanItemType, findItemType, getTypeFromBaseType } from "./utils";

describe("cleanItemType", () => {
  it.each([
    ["Catalyst Shardÿc\\/", "Catalyst Shard"],
    ["ÿcÀÁ Phase Blade", "Phase Blade"],
    ["ÿc4Phase Blade", "4Phase Blade"],
    ["  Grand \t Charm  ", "Grand Charm"],
    ["a//b\\\\c", "abc"],
  ])("%j becomes %j", (input, output) => {
    expect(cleanItemType(input)).toBe(output);
  });
});

describe("getTypeFromBaseType", () => {
  it.each([
    ["Phase Blade", { type: "swor", base: "7cr", label: "Phase Blade" }],
    ["phase blade", { type: "swor", base: "7cr", label: "Phase Blade" }],
    ["Heavy Bolts", { type: "xboq", base: "cqv2", label: "Heavy Bolts" }],
    ["Flawless Amethyst", { type: expect.stringContaining("gema"), base: "gzvs", label: "Flawless Amethyst" }],
    ["Ruined Cistern Map", { type: "t2m", base: "t16", label: "Ruined Cistern Map" }],
    ["Map", { type: "t5m", base: "t58", label: "Map" }],
    ["El Rune", { type: '{"$in": ["rune", "runs"]}', base: '{"$in": ["r01", "r01s"]}', label: "El Rune" }],
    ["Catalyst Shardÿc\\/", { type: "corr", base: "iwss", label: "Catalyst Shard" }],
    ["   Grand    Charm  ", { type: '{"$in": ["scha", "mcha", "lcha", "torc"]}', base: "cm3", label: "Grand Charm" }],
    ["Hunter's Bow", { type: "bow", base: "hbw", label: "Hunter's Bow" }],
    ["", { type: "t1m", base: "t18", label: "" }],
    ["Any", { type: "2hcs", base: "Any", label: "Any" }],
  ])("%j resolves", (name, expected) => {
    expect(getTypeFromBaseType(name)).toEqual(expected);
  });

  it.each(["Hunter\u2019s Bow", "No Such Base", "constructor", "__proto__", "toString"])("%j finds nothing", (name) => {
    expect(getTypeFromBaseType(name)).toBeUndefined();
    expect(findItemType(name)).toBeUndefined();
  });
});
