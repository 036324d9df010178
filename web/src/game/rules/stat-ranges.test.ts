// Ranges over the generated tables. The figures follow from the rule rows of the data tables the tables were
// generated from (../shared/game-data); each was checked against those rows.
import { describe, expect, it } from "vitest";
import { bhStatRange, type Item } from "./stat-ranges";

const item = (o: Partial<Item>): Item => ({ name: "", quality: "Magic", type: "", iLevel: 99, isRuneword: false, runeword: "", stats: [], ...o });
const rw = (runeword: string, type: string) => item({ quality: "Normal", isRuneword: true, runeword, type });
const ring = (fire: number, light: number, cold: number, poison: number) =>
  item({
    quality: "Rare",
    type: "Ring",
    stats: [
      [39, fire],
      [41, light],
      [43, cold],
      [45, poison],
    ].map(([stat_id, value]) => ({ stat_id: stat_id!, name: "", value })),
  });

describe("bhStatRange over the game tables", () => {
  it("gives a magic Phase Blade the widest affix ranges", () => {
    const blade = item({ type: "Phase Blade" });
    // Enhanced damage: "Jagged" 10-20 up to "Cruel" 201-300 on weapons.
    for (const stat of [17, 18, 25]) expect(bhStatRange(blade, stat)).toEqual({ min: 10, max: 300 });
    expect(bhStatRange(blade, 21)).toEqual({ min: 1, max: 20 });
    expect(bhStatRange(blade, 22)).toEqual({ min: 1, max: 63 });
    expect(bhStatRange(blade, 0)).toEqual({ min: 1, max: 15 });
    expect(bhStatRange(blade, 39)).toEqual({ min: 5, max: 30 });
    expect(bhStatRange(blade, 48)).toEqual({ min: 1, max: 306, to: { min: 325, max: 432 } });
    expect(bhStatRange({ ...blade, iLevel: 0 }, 17)).toBeNull();
  });

  it("does the resistance bookkeeping on a rare ring", () => {
    expect(bhStatRange(ring(30, 15, 15, 15), 39)).toEqual({ min: 6, max: 41 });
    expect(bhStatRange(ring(30, 15, 15, 15), 41)).toEqual({ min: 3, max: 11 });
    expect(bhStatRange(ring(15, 15, 30, 40), 43)).toEqual({ min: 3, max: 11 });
    expect(bhStatRange(ring(15, 15, 30, 40), 45)).toEqual({ min: 6, max: 41 });
  });

  it.each([195, 196, 197, 198, 199, 200, 201, 204])("draws no range for stat %i", (stat) => {
    expect(bhStatRange(item({ type: "Phase Blade" }), stat)).toBeNull();
    expect(bhStatRange(item({ quality: "Unique", name: "Felloak" }), stat)).toBeNull();
  });

  it("reads unique and set rows by game key", () => {
    const felloak = item({ quality: "Unique", name: "Felloak", type: "Club" });
    expect(bhStatRange(felloak, 41)).toEqual({ min: 30, max: 50 });
    expect(bhStatRange(felloak, 17)).toEqual({ min: 70, max: 80 });
    expect(bhStatRange(felloak, 107, 225)).toEqual({ min: 2, max: 3 });
    expect(bhStatRange(felloak, 48)).toBeNull();
    const civerb = item({ quality: "Set", name: "Civerb's Ward" });
    expect(bhStatRange(civerb, 31)).toEqual({ min: 30, max: 60 });
    expect(bhStatRange(civerb, 20)).toBeNull();
    expect(bhStatRange(civerb, 45)).toBeNull();
    expect(bhStatRange(item({ quality: "Unique", name: "Skullder's Ire" }), 219)).toEqual({ min: 1, max: 1.5, perLevel: true });
    expect(bhStatRange(item({ quality: "Unique", name: "Axe of Fechmar" }), 17)).toBeNull();
    expect(bhStatRange(item({ quality: "Unique", name: "Fechmars Axe" }), 17)).not.toBeNull();
  });

  it.each([
    ["Fortitude", "Archon Plate", 17, { min: 250, max: 300 }],
    ["Fortitude", "Long Sword", 17, { min: 300, max: 350 }],
    ["Fortitude", "Archon Plate", 216, { min: 1, max: 1.5, perLevel: true }],
    ["Fortitude", "Archon Plate", 219, { min: 31.25, max: 37.5, perLevel: true }],
    ["Revenge", "Scythe", 17, { min: 250, max: 300 }],
    ["Purity", "Bardiche", 17, { min: 110, max: 145 }],
    ["Wind", "Throwing Axe", 17, { min: 220, max: 280 }],
    ["Wind", "Long Sword", 17, { min: 320, max: 380 }],
    ["Echo", "Blunt Arrows", 17, { min: 20, max: 30 }],
    ["Phoenix", "War Staff", 17, { min: 400, max: 450 }],
    ["Phoenix", "Monarch", 17, { min: 250, max: 300 }],
    ["Neophyte", "War Staff", 34, { min: 4, max: 6 }],
    ["Neophyte", "Scepter", 34, { min: 2, max: 4 }],
    ["Wind", "Not A Base", 17, { min: 320, max: 380 }],
    ["Revenge", "Not A Base", 17, null],
    ["Not A Runeword", "Long Sword", 17, null],
  ])("runeword %s on %s, stat %i", (runeword, type, stat, range) => {
    expect(bhStatRange(rw(runeword, type), stat)).toEqual(range);
  });

  it("matches a single-skill line by its skill id", () => {
    expect(bhStatRange(rw("Loyalty", "Long Bow"), 107, 26)).toEqual({ min: 2, max: 3 });
    expect(bhStatRange(rw("Loyalty", "Long Bow"), 107, 28)).toEqual({ min: 2, max: 3 });
    expect(bhStatRange(rw("Loyalty", "Long Bow"), 107, 14)).toBeNull();
    expect(bhStatRange(rw("Loyalty", "Spear"), 107, 14)).toEqual({ min: 2, max: 3 });
  });

  it("gives none for a base the catalogue does not hold", () => {
    expect(bhStatRange(item({ quality: "Rare", type: "Not A Base" }), 0)).toBeNull();
  });

  it("never throws on an incomplete item", () => {
    const partial = (o: object) => o as unknown as Item;
    expect(bhStatRange(partial({}), 17)).toBeNull();
    expect(bhStatRange(partial({ quality: "Rare", type: "Ring" }), 39)).toBeNull();
    expect(bhStatRange(partial({ isRuneword: true }), 17)).toBeNull();
  });
});
