import { describe, expect, it } from "vitest";
import type { Modifier } from "./GetMarketListingsResponse";
import { amountIndex, buildCardModel, displayMods, groupSockets, mergeDamageLines, type CardItem } from "./card-model";

const line = (name: string, values: (number | string)[], extra: Partial<Modifier> = {}): Modifier => ({
  name,
  values,
  label: `${name} ${values.join(" ")}`,
  priority: 0,
  ...extra,
});

const rune = () => ({ name: "Shael Rune", modifiers: [line("maxdamage_percent", [45, 45])] });

describe("amountIndex", () => {
  it.each<[string, (number | string)[], number | null]>([
    ["fireresist", [], null],
    ["fireresist", [30], 0],
    ["firedam", [7], 0],
    ["maxdamage_percent", [530, 350], 0],
    ["item_singleskill", [54, 3], 1],
    ["item_skillonhit", [5, 54, 10], 2],
    ["item_charged_skill", [5, 54, 20, 20], 3],
    ["item_elemskill_cold", [0, 3], 1],
    ["item_addskill_tab", [9, 2], 1],
    ["firedam", [19, 14], null],
    ["lightmindam", [2, 74], null],
    ["item_skillonhitx y", [1, 2], null],
  ])("of %s %j is %s", (name, values, index) => {
    expect(amountIndex({ name, values })).toBe(index);
  });
});

describe("mergeDamageLines", () => {
  it("merges the first min and max lines in place of the earlier one", () => {
    const max = line("maxdamage", [14], { priority: 3, min: 20, max: 10, corrupted: true });
    const other = line("fireresist", [30]);
    const min = line("mindamage", [4], { priority: 7 });
    const merged = mergeDamageLines([max, other, min]);
    expect(merged).toHaveLength(2);
    expect(merged[0]).toEqual({
      name: "damage",
      values: [4, 14],
      label: "Adds 4-14 Damage",
      priority: 7,
      corrupted: true,
      min: 20,
      max: 10,
      parts: [min, max],
    });
    expect(merged[1]).toBe(other);
  });

  it("writes an equal pair as a plus and leaves further damage lines in place", () => {
    const extra = line("secondary_maxdamage", [30]);
    const merged = mergeDamageLines([line("min_damage", [9]), line("max_damage", [9], { min: 1 }), extra]);
    expect(merged[0]).toMatchObject({ name: "damage", values: [9, 9], label: "+9 Damage" });
    expect(merged[0]).not.toHaveProperty("min");
    expect(merged[0]).not.toHaveProperty("corrupted");
    expect(merged[1]).toBe(extra);
  });

  it("keeps the lines apart when the min exceeds the max or a side is missing", () => {
    const apart = [line("mindamage", [15]), line("maxdamage", [14])];
    expect(mergeDamageLines(apart)).toEqual(apart);
    expect(mergeDamageLines(apart)).not.toBe(apart);
    const textMin = [line("mindamage", ["4"]), line("maxdamage", [14])];
    expect(mergeDamageLines(textMin)[0]).toBe(textMin[0]);
  });
});

describe("displayMods", () => {
  it("drops the corrupted marker, sorts by priority stably and keeps line identity", () => {
    const a = line("strength", [5], { priority: 1 });
    const b = line("dexterity", [5], { priority: 9 });
    const c = line("energy", [5], { priority: 1 });
    const marker = line("corrupted", [1], { priority: 100 });
    const shown = displayMods({ modifiers: [a, marker, b, c] });
    expect(shown).toHaveLength(3);
    expect(shown[0]).toBe(b);
    expect(shown[1]).toBe(a);
    expect(shown[2]).toBe(c);
  });

  it("sorts lines without a usable priority as priority 0", () => {
    const low = line("strength", [5], { priority: -1 });
    const none = { name: "vitality", values: [5], label: "" } as unknown as Modifier;
    const high = line("energy", [5], { priority: 1 });
    expect(displayMods({ modifiers: [low, none, high] })).toEqual([high, none, low]);
  });
});

describe("groupSockets", () => {
  it("groups items by name and exact lines, in socket order", () => {
    const reordered = {
      name: "Jewel",
      modifiers: [line("strength", [5]), line("dexterity", [5])],
    };
    const jewel = { name: "Jewel", modifiers: [line("dexterity", [5]), line("strength", [5])] };
    const groups = groupSockets([rune(), jewel, rune(), reordered, { name: "Jewel" }]);
    expect(groups.map((group) => [group.key, group.sockets])).toEqual([
      ['Shael Rune|[["maxdamage_percent",[45,45]]]', [0, 2]],
      ['Jewel|[["dexterity",[5]],["strength",[5]]]', [1]],
      ['Jewel|[["strength",[5]],["dexterity",[5]]]', [3]],
      ["Jewel|[]", [4]],
    ]);
    expect(groups[0]?.items).toHaveLength(2);
  });

  it("shows a group's lines unsorted, without the marker, with the damage pair merged", () => {
    const groups = groupSockets([
      {
        name: "Jewel",
        modifiers: [line("maxdamage", [5], { priority: 1 }), line("corrupted", [1]), line("fireresist", [10], { priority: 5 }), line("mindamage", [2])],
      },
    ]);
    expect(groups[0]?.key).toContain('["corrupted",[1]]');
    expect(groups[0]?.mods.map((mod) => mod.name)).toEqual(["damage", "fireresist"]);
  });
});

describe("buildCardModel", () => {
  const enhanced = line("maxdamage_percent", [530, 350]);
  const socketedWeapon: CardItem = { modifiers: [enhanced], socketed: [rune(), rune(), rune(), rune()] };

  it("credits four equal runes to the enhanced damage total", () => {
    const model = buildCardModel(socketedWeapon);
    expect(model.groups).toHaveLength(1);
    expect(model.groups[0]?.items).toHaveLength(4);
    expect(model.mods).toEqual([{ mod: enhanced, sources: [{ group: 0, amount: 180 }], own: 350 }]);
    expect(model.mods[0]?.mod).toBe(enhanced);
  });

  it("never credits a runeword's runes", () => {
    const model = buildCardModel({ ...socketedWeapon, is_runeword: true });
    expect(model.groups).toHaveLength(1);
    expect(model.mods).toEqual([{ mod: enhanced, sources: [], own: 530 }]);
  });

  it("keeps totals on an item without sockets", () => {
    const pair = line("firedam", [19, 14]);
    const model = buildCardModel({ modifiers: [line("strength", [20]), pair, line("item_knockback", [])] });
    expect(model.mods.map(({ sources, own }) => [sources, own])).toEqual([
      [[], 20],
      [[], null],
      [[], null],
    ]);
    expect(model.groups).toEqual([]);
  });

  const withJewel = (total: Modifier, jewelLines: Modifier[]) =>
    buildCardModel({ modifiers: [total], socketed: [{ name: "Jewel", modifiers: jewelLines }] }).mods[0];

  it.each<[string, Modifier, Modifier[], { group: number; amount: number }[], number | null]>([
    ["a chance to cast of the same skill", line("item_skillonhit", [5, 54, 10]), [line("item_skillonhit", [5, 54, 10])], [{ group: 0, amount: 10 }], 0],
    ["a chance to cast of another skill", line("item_skillonhit", [5, 54, 10]), [line("item_skillonhit", [5, 60, 10])], [], 10],
    ["an overshooting split", line("strength", [10]), [line("strength", [15])], [], 10],
    ["a line from the socket alone", line("strength", [45]), [line("strength", [45])], [{ group: 0, amount: 45 }], 0],
    ["a negative line", line("item_req_percent", [-20]), [line("item_req_percent", [-15])], [{ group: 0, amount: -15 }], -5],
    ["a total of 0", line("strength", [0]), [line("strength", [5])], [], 0],
    ["a fractional remainder", line("strength", [10.006]), [line("strength", [5])], [{ group: 0, amount: 5 }], 5.01],
    ["a lone max line credited by a merged pair", line("maxdamage", [14]), [line("mindamage", [2]), line("maxdamage", [5])], [{ group: 0, amount: 5 }], 9],
    ["a total given as text", line("strength", ["20"]), [line("strength", [5])], [], null],
    ["a socketed text amount", line("strength", [20]), [line("strength", ["10"])], [], 20],
    ["a text parameter", line("item_singleskill", ["54", 3]), [line("item_singleskill", ["54", 1])], [], 3],
  ])("splits %s", (_case, total, jewelLines, sources, own) => {
    expect(withJewel(total, jewelLines)).toEqual({ mod: total, sources, own });
  });

  it("shows every input line once, as the same object, except a merged pair", () => {
    const lines = [
      line("maxdamage", [14], { priority: 2 }),
      line("corrupted", [1]),
      line("fireresist", [30], { priority: 5 }),
      line("mindamage", [4], { priority: 1 }),
      line("strength", [5], { priority: 9 }),
    ];
    const model = buildCardModel({ modifiers: lines, socketed: [rune()] });
    const shown = model.mods.map(({ mod }) => mod);
    expect(shown.map((mod) => mod.name)).toEqual(["strength", "fireresist", "damage"]);
    expect(shown[0]).toBe(lines[4]);
    expect(shown[1]).toBe(lines[2]);
    expect(shown[2]?.parts).toEqual([lines[3], lines[0]]);
    expect(model.mods[2]).toMatchObject({ sources: [], own: null });
  });
});
