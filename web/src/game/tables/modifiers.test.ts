import { describe, expect, it } from "vitest";
import { modifierByName, modifiers } from "./modifiers";

describe("modifiers", () => {
  it("holds one record per stat id with unique names", () => {
    expect(modifiers).toHaveLength(511);
    expect(modifiers.every((m, id) => m.id === id && m.key === id && m.kind === "item.modifier")).toBe(true);
    expect(modifierByName.size).toBe(511);
  });

  it.each([
    ["strength", 0],
    ["corrupted", 360],
    ["no_wolves", 510],
    ["item_numsockets", 194],
    ["item_healafterhit", 424],
    ["transform_dye", 477],
    ["curse_effectiveness", 504],
    ["item_skillonattack", 195],
  ])("%s is stat %i", (name, id) => {
    expect(modifierByName.get(name)?.id).toBe(id);
  });

  it.each(["all_resist", "dmg%", "dmg-max", "dmg-min", "indestruct", "maxdamage_percent", "constructor", "__proto__"])("%s is no stat", (name) => {
    expect(modifierByName.get(name)).toBeUndefined();
  });

  it("carries the positive texts it knows", () => {
    expect(modifierByName.get("strength")?.description.label.positive).toBe("to Strength");
    expect(modifierByName.get("item_fastercastrate")?.description.label.positive).toBe("Faster Cast Rate");
    expect(modifierByName.get("item_demon_tohit")?.description.label.positive).toBe("to Attack Rating against Demons");
    expect(modifierByName.get("item_numsockets")?.description.label.positive).toBeUndefined();
  });
});
