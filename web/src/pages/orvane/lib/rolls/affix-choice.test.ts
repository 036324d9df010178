import { describe, expect, it } from "vitest";
import { canSubmitChoice, choiceRows, recommendedChoice, startingChoice, submittedSearch, toggleChoice } from "./affix-choice";
import { affixSearchOptions } from "./affix-search";
import { item } from "../../testing/ledger-fixtures";
import type { InventoryItem } from "../ledger/types";

function rare(lines: [string, number][], quality = "rare"): InventoryItem {
  return item({
    name: "Test ring",
    baseCode: "rin",
    attributes: { quality, modifiers: [] },
    raw: { modifiers: lines.map(([name, value], index) => ({ name, values: [value], label: name, priority: 100 - index })) },
  });
}

const RING = rare([
  ["item_fastercastrate", 10],
  ["strength", 15],
  ["maxhp", 30],
  ["dexterity", 5],
  ["maxmana", 12],
]);
const KEYS = affixSearchOptions(RING).map((option) => option.key) as [string, string, string, string, string];

describe("startingChoice", () => {
  it("has five options and three recommended for the fixture", () => {
    expect(KEYS).toHaveLength(5);
    expect(recommendedChoice(RING)).toHaveLength(3);
  });

  it.each<[string, unknown, string[]]>([
    ["no profile: the recommended keys", undefined, recommendedChoice(RING)],
    ["a fitting profile, sorted", { version: 1, keys: [KEYS[4], KEYS[3]] }, [KEYS[4], KEYS[3]].sort()],
    ["an empty profile stays empty", { version: 1, keys: [] }, []],
    ["a key the item no longer offers", { version: 1, keys: [KEYS[0], "item_gone"] }, recommendedChoice(RING)],
    ["a malformed record", { version: 2, keys: [KEYS[0]] }, recommendedChoice(RING)],
    ["too many keys", { version: 1, keys: KEYS.slice(0, 4) }, recommendedChoice(RING)],
  ])("%s", (_, profile, expected) => {
    expect(startingChoice(RING, profile as never)).toEqual(expected);
  });

  it("an item that cannot be searched by affix starts empty", () => {
    expect(startingChoice(rare([["maxhp", 30]], "unique"))).toEqual([]);
  });
});

describe("toggleChoice", () => {
  it.each<[string, string[], string, string[]]>([
    ["appends in tick order", ["b"], "a", ["b", "a"]],
    ["removes a ticked key", ["a", "b", "c"], "b", ["a", "c"]],
    ["ignores a fourth key", ["a", "b", "c"], "d", ["a", "b", "c"]],
    ["ticks into an empty choice", [], "a", ["a"]],
  ])("%s", (_, choice, key, expected) => {
    expect(toggleChoice(choice, key)).toEqual(expected);
  });
});

describe("choiceRows", () => {
  it("disables every unticked option once three are chosen, and none after unticking one", () => {
    const full = KEYS.slice(0, 3);
    expect(choiceRows(RING, full, false).map((row) => [row.checked, row.disabled])).toEqual([
      [true, false],
      [true, false],
      [true, false],
      [false, true],
      [false, true],
    ]);
    expect(choiceRows(RING, toggleChoice(full, KEYS[1]), false).every((row) => !row.disabled)).toBe(true);
  });

  it("disables every option while pricing is blocked", () => {
    expect(choiceRows(RING, [KEYS[0]], true).every((row) => row.disabled)).toBe(true);
  });
});

describe("submission", () => {
  it("sorts the ticked keys and submits an empty choice as a base-only search", () => {
    const [a, b] = KEYS.slice(0, 2).sort() as [string, string];
    expect(submittedSearch(RING, toggleChoice(toggleChoice([], b), a))).toEqual({ version: 1, keys: [a, b] });
    expect(submittedSearch(rare([]), [])).toEqual({ version: 1, keys: [] });
  });

  it("refuses a choice the item does not carry", () => {
    expect(submittedSearch(RING, ["item_gone"])).toBeNull();
  });

  it.each<[boolean, number, boolean]>([
    [false, 0, true],
    [true, 0, false],
    [false, 12, false],
    [false, -1, true],
  ])("disabled %s, cooldown %s: submit allowed %s", (disabled, seconds, expected) => {
    expect(canSubmitChoice(disabled, seconds)).toBe(expected);
  });
});
