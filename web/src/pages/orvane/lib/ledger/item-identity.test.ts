import { describe, expect, it } from "vitest";
import { fingerprint, itemFamily } from "./item-identity";
import { observation } from "../../testing/ledger-fixtures";

describe("fingerprint", () => {
  it("writes the tagged identity of a bare item", () => {
    const bare = observation({ attributes: { quality: "unique", modifiers: [] } });
    expect(fingerprint(bare)).toBe('[4,"uap","Shako","unique",null,0,null,null,false,false,null,null,null,[],[]]');
    expect(itemFamily(bare)).toBe('["uap","Shako","unique"]');
  });

  it("ignores modifier order and quantity but not socket order", () => {
    const mods = [
      { name: "a", values: [1] },
      { name: "b", values: ["x"] },
    ];
    const base = observation({ attributes: { quality: "rare", modifiers: mods, socketContents: ["s1", "s2"] }, raw: { is_identified: true } });
    const shuffled = observation({
      attributes: { quality: "rare", modifiers: [mods[1]!, { name: "quantity", values: [3] }, mods[0]!], socketContents: ["s1", "s2"] },
      raw: { is_identified: true },
    });
    const swapped = observation({ attributes: { quality: "rare", modifiers: mods, socketContents: ["s2", "s1"] }, raw: { is_identified: true } });
    expect(fingerprint(shuffled)).toBe(fingerprint(base));
    expect(fingerprint(swapped)).not.toBe(fingerprint(base));
    expect(fingerprint(observation({ attributes: { quality: "rare", modifiers: [], corruptionRolls: [] } }))).not.toBe(
      fingerprint(observation({ attributes: { quality: "rare", modifiers: [] } })),
    );
  });
});
