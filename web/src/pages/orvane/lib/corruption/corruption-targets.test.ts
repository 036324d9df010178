import { describe, expect, it } from "vitest";
import { corruptionTargets, slotFor, socketMaximum } from "./corruption-targets";
import { corruptibleItem } from "../../testing/corruption-fixtures";

const line = (name: string, ...values: number[]) => ({ name, values });

describe("slotFor", () => {
  it.each([
    ["7wa", "weapon"],
    ["6ws", "weapon"],
    ["utp", "tors"],
    ["uit", "shld"],
    ["ne9", "shld"],
    ["crn", "helm"],
    ["dr8", "helm"],
    ["ci3", "helm"],
    ["lgl", "glov"],
    ["lbt", "boot"],
    ["lbl", "belt"],
    ["amu", "amul"],
    ["rin", "ring"],
  ])("puts %s in the %s slot", (baseCode, slot) => {
    expect(slotFor(baseCode)).toBe(slot);
  });
});

describe("socketMaximum", () => {
  const at = (baseCode: string, level?: number, rawLevel: unknown = level) =>
    corruptibleItem(baseCode, { attributes: { level }, raw: { item_level: rawLevel } });

  it.each([
    ["7wa", 50, 4],
    ["6lw", 20, 3],
    ["6lw", 30, 4],
    ["6lw", 50, 6],
    ["utp", 50, 3],
    ["crn", 10, 2],
    ["crn", 41, 3],
    ["crn", 25, 2],
    ["6lw", 25, 3],
    ["6lw", 26, 4],
    ["6lw", 40, 4],
    ["6lw", 41, 6],
    ["6ws", 85, 6],
    ["bsw", 50, undefined],
    ["7cr", 50, undefined],
    ["rin", 50, undefined],
  ])("gives %s at item level %i the maximum %j", (baseCode, level, maximum) => {
    const item = at(baseCode, level);
    expect(socketMaximum(item, slotFor(baseCode))).toBe(maximum);
  });

  it.each([
    ["copies 50 and 51", at("7wa", 50, 51)],
    ["a level of 0", at("7wa", 0)],
    ["a level of 100", at("7wa", 100)],
    ["a fractional level", at("7wa", 50.5)],
    ["a text level", at("7wa", 50, "50")],
    ["no level at all", at("7wa", undefined)],
  ])("gives none for %s", (_case, item) => {
    expect(socketMaximum(item, "weapon")).toBeUndefined();
  });

  it("takes a single present copy of the level", () => {
    expect(socketMaximum(at("7wa", undefined, 50), "weapon")).toBe(4);
    expect(socketMaximum(at("7wa", 50, undefined), "weapon")).toBe(4);
  });
});

describe("corruptionTargets", () => {
  it("gives a refused item no tips and no socket maximum", () => {
    expect(corruptionTargets(corruptibleItem("7wa", { attributes: { corrupted: true } }))).toEqual({ tips: [] });
    expect(corruptionTargets(corruptibleItem("7wa"), "13")).toEqual({ tips: [] });
  });

  it.each([
    ["6ws", 6],
    ["7wn", 2],
    ["obe", 3],
  ])("treats a %s without attack stats as a caster weapon", (baseCode, maximum) => {
    const targets = corruptionTargets(corruptibleItem(baseCode));
    expect(targets.tips).toEqual([
      { kind: "sockets", reason: "flexible", ...(maximum === undefined ? {} : { value: maximum }) },
      { kind: "skills", reason: "skills", value: 1 },
      { kind: "fcr", reason: "caster", value: 20 },
    ]);
    expect(targets.socketMaximum).toBe(maximum);
  });

  it("gives a socketed staff no socket tip", () => {
    expect(corruptionTargets(corruptibleItem("6ws", { sockets: 2 })).tips.map((tip) => tip.kind)).toEqual(["skills", "fcr"]);
  });

  it("treats a sword without natural rolls as an attack weapon", () => {
    expect(corruptionTargets(corruptibleItem("lsd"))).toEqual({
      tips: [
        { kind: "sockets", reason: "flexible", value: 4 },
        { kind: "skills", reason: "skills", value: 1 },
        { kind: "ias", reason: "attack" },
        { kind: "damage", reason: "attack" },
      ],
      socketMaximum: 4,
    });
  });

  it("makes an elemental weapon a caster with room for facets", () => {
    const wand = corruptibleItem("7wa", { modifiers: [line("passive_fire_mastery", 10), line("item_deadlystrike", 20)] });
    expect(corruptionTargets(wand).tips).toEqual([
      { kind: "sockets", reason: "facets", value: 4 },
      { kind: "skills", reason: "skills", value: 1 },
      { kind: "fcr", reason: "caster", value: 20 },
      { kind: "ias", reason: "attack" },
      { kind: "damage", reason: "attack" },
    ]);
  });

  it.each([
    [
      "no roll",
      [],
      [
        { kind: "frw", reason: "movement", value: 15 },
        { kind: "defense", reason: "defense" },
      ],
    ],
    [
      "a magic-find roll",
      [line("item_magicbonus", 25)],
      [
        { kind: "frw", reason: "movement", value: 15 },
        { kind: "mf", reason: "mf" },
        { kind: "defense", reason: "defense" },
      ],
    ],
    [
      "a faster run/walk roll of 30",
      [line("item_fastermovevelocity", 30)],
      [
        { kind: "frw", reason: "movement", value: 15, total: 45 },
        { kind: "defense", reason: "defense" },
      ],
    ],
  ])("gives boots with %s movement and defense", (_case, modifiers, tips) => {
    expect(corruptionTargets(corruptibleItem("lbt", { modifiers }))).toEqual({ tips });
  });

  it("gives plain gloves magic find and defense", () => {
    expect(corruptionTargets(corruptibleItem("lgl")).tips).toEqual([
      { kind: "mf", reason: "mf" },
      { kind: "defense", reason: "defense" },
    ]);
  });

  it("makes an amulet with all skills a caster with the skills total", () => {
    expect(corruptionTargets(corruptibleItem("amu", { modifiers: [line("item_allskills", 2)] })).tips).toEqual([
      { kind: "skills", reason: "skills", value: 1, total: 3 },
      { kind: "fcr", reason: "caster", value: 10 },
    ]);
  });

  it.each([
    ["one certain line of 10", [line("item_fastercastrate", 10)], { kind: "fcr", reason: "caster", value: 20, total: 30 }],
    ["two lines", [line("item_fastercastrate", 10), line("item_fastercastrate", 5)], { kind: "fcr", reason: "caster", value: 20 }],
  ])("gives body armour with %s of faster cast rate its fcr tip", (_case, modifiers, fcr) => {
    const tips = corruptionTargets(corruptibleItem("utp", { modifiers })).tips;
    expect(tips.map((tip) => tip.kind)).toEqual(["sockets", "skills", "fcr"]);
    expect(tips[2]).toEqual(fcr);
  });

  it("leaves out the total of an uncertain line and does not count it as a roll", () => {
    // A filled socket whose contents were not saved leaves every line uncertain.
    const helm = corruptibleItem("uap", { sockets: 1, modifiers: [line("item_allskills", 2)], raw: { socketed_count: 1, socketed: [] } });
    expect(corruptionTargets(helm).tips).toEqual([
      { kind: "skills", reason: "skills", value: 1 },
      { kind: "defense", reason: "defense" },
    ]);
  });

  it.each([
    [
      "a faster run/walk roll",
      [line("item_fastermovevelocity", 10)],
      [
        { kind: "frw", reason: "movement", value: 10, total: 20 },
        { kind: "defense", reason: "defense" },
      ],
    ],
    [
      "no roll",
      [],
      [
        { kind: "mf", reason: "mf" },
        { kind: "defense", reason: "defense" },
      ],
    ],
  ])("gives a ring with %s its tips", (_case, modifiers, tips) => {
    expect(corruptionTargets(corruptibleItem("rin", { modifiers })).tips).toEqual(tips);
  });

  it("shows the socket tip without a value when the level is not established", () => {
    const targets = corruptionTargets(corruptibleItem("7wa", { attributes: { level: 50 }, raw: { item_level: 51 } }));
    expect(targets.tips[0]).toEqual({ kind: "sockets", reason: "flexible" });
    expect(targets.socketMaximum).toBeUndefined();
  });
});
