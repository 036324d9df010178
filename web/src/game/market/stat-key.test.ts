import { describe, expect, it } from "vitest";
import { isDamagePair, parseStatKey, pinsMatch, type ParsedStatKey } from "./stat-key";
import { STAT_OPTIONS } from "./stat-options";

/** Writes a parsed key back in its shortest form, to check that parsing loses nothing. */
function formatStatKey({ names, pins, valueIndex }: ParsedStatKey): string {
  let key = names.join("|");
  let defaultIndex = names[0]?.includes("item_elemskill_") || isDamagePair(names) ? 1 : 0;
  if (pins.length > 0) {
    const slotCount = Math.max(...pins.map((pin) => pin.index)) + 1;
    const slots = Array.from({ length: slotCount }, (_, index) => {
      const pin = pins.find((candidate) => candidate.index === index);
      if (!pin) return "*";
      if (pin.values) return pin.values.join("|");
      return `${pin.min ?? ""}..${pin.max ?? ""}`;
    });
    key += `{${slots.join(",")}}`;
    defaultIndex = slotCount;
  }
  return valueIndex === defaultIndex ? key : `${key}[${valueIndex}]`;
}

describe("parseStatKey", () => {
  it("round-trips every key of the property list", () => {
    for (const { key } of STAT_OPTIONS) expect(formatStatKey(parseStatKey(key))).toBe(key);
  });

  it.each<[string, ParsedStatKey]>([
    ["item_fastercastrate", { names: ["item_fastercastrate"], pins: [], valueIndex: 0 }],
    ["item_singleskill{54}", { names: ["item_singleskill"], pins: [{ index: 0, values: [54] }], valueIndex: 1 }],
    ["item_aura{98|123}", { names: ["item_aura"], pins: [{ index: 0, values: [98, 123] }], valueIndex: 1 }],
    ["item_skillongethit{*,44}[0]", { names: ["item_skillongethit"], pins: [{ index: 1, values: [44] }], valueIndex: 0 }],
    ["item_skillongethit{*,44}", { names: ["item_skillongethit"], pins: [{ index: 1, values: [44] }], valueIndex: 2 }],
    ["item_splashonhit[2]", { names: ["item_splashonhit"], pins: [], valueIndex: 2 }],
    ["firedam|firemindam{4..}[1]", { names: ["firedam", "firemindam"], pins: [{ index: 0, min: 4 }], valueIndex: 1 }],
    ["firedam|firemindam{4..10}", { names: ["firedam", "firemindam"], pins: [{ index: 0, min: 4, max: 10 }], valueIndex: 1 }],
    ["damage", { names: ["damage"], pins: [], valueIndex: 1 }],
    ["damage{4..}", { names: ["damage"], pins: [{ index: 0, min: 4 }], valueIndex: 1 }],
    ["item_elemskill_cold", { names: ["item_elemskill_cold"], pins: [], valueIndex: 1 }],
    ["x{..,*,..9,007}", { names: ["x"], pins: [{ index: 0 }, { index: 2, max: 9 }, { index: 3, values: [7] }], valueIndex: 4 }],
    ["x{1|2|3|4|5|6|7|8}", { names: ["x"], pins: [{ index: 0, values: [1, 2, 3, 4, 5, 6, 7, 8] }], valueIndex: 1 }],
    ["x{999999}[4]", { names: ["x"], pins: [{ index: 0, values: [999999] }], valueIndex: 4 }],
  ])("reads %s", (key, parsed) => {
    expect(parseStatKey(key)).toEqual(parsed);
  });

  it.each<[string, string[], number]>([
    ["x{1|2|3|4|5|6|7|8|9}", ["x{1", "2", "3", "4", "5", "6", "7", "8", "9}"], 0],
    ["x{1,2,3,4,5}", ["x{1,2,3,4,5}"], 0],
    ["x{1234567}", ["x{1234567}"], 0],
    ["x{-4}", ["x{-4}"], 0],
    ["x{4.5}", ["x{4.5}"], 0],
    ["x[5]", ["x[5]"], 0],
    ["item_elemskill_cold[5]", ["item_elemskill_cold[5]"], 1],
    ["a b", ["a b"], 0],
    ["dmg-max", ["dmg-max"], 0],
    ["a||b", ["a", "", "b"], 0],
    ["", [""], 0],
    ["x{}", ["x{}"], 0],
    ["x{1}{2}", ["x{1}{2}"], 0],
    ["damage|", ["damage", ""], 0],
  ])("reads %s, outside the grammar, as unpinned alternatives", (key, names, valueIndex) => {
    expect(parseStatKey(key)).toEqual({ names, pins: [], valueIndex });
  });
});

describe("isDamagePair", () => {
  it("holds only for the one name damage", () => {
    expect(isDamagePair(["damage"])).toBe(true);
    expect(isDamagePair(["damage", "mindamage"])).toBe(false);
    expect(isDamagePair(["maxdamage"])).toBe(false);
    expect(isDamagePair([])).toBe(false);
  });
});

describe("pinsMatch", () => {
  const { pins: rangePins } = parseStatKey("x{4..10}");
  const { pins: openPins } = parseStatKey("x{*,..}");
  const { pins: choicePins } = parseStatKey("x{*,66|442}");

  it.each<[string, readonly unknown[] | undefined, boolean]>([
    ["the low end", [4], true],
    ["the high end", [10, "text"], true],
    ["below the range", [3], false],
    ["above the range", [11], false],
    ["a text", ["5"], false],
    ["an absent list", undefined, false],
    ["an empty list", [], false],
  ])("tests a range pin against %s", (_case, values, expected) => {
    expect(pinsMatch(values, rangePins)).toBe(expected);
  });

  it("lets a bare slot match any number at its index", () => {
    expect(openPins).toEqual([{ index: 1 }]);
    expect(pinsMatch([0, -7.5], openPins)).toBe(true);
    expect(pinsMatch([0], openPins)).toBe(false);
    expect(pinsMatch([0, null], openPins)).toBe(false);
  });

  it("tests a pin of alternatives at its own index", () => {
    expect(pinsMatch([5, 442, 10], choicePins)).toBe(true);
    expect(pinsMatch([442, 5, 10], choicePins)).toBe(false);
  });

  it("holds with no pins, even for an absent list", () => {
    expect(pinsMatch(undefined, [])).toBe(true);
  });
});
