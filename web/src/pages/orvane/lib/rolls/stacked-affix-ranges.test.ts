import { describe, expect, it } from "vitest";
import { affixLevel, RANGE_NOTES, resolveStackedAffixRange } from "./stacked-affix-ranges";
import { item } from "../../testing/ledger-fixtures";
import type { InventoryItem } from "../ledger/types";

interface Fixture {
  quality: string;
  baseCode: string;
  level?: number;
  baseName?: string;
  runeword?: boolean;
}

function fixtureItem({ quality, baseCode, level, baseName, runeword }: Fixture): InventoryItem {
  const raw: Record<string, unknown> = {};
  if (baseName !== undefined) raw.base = { name: baseName };
  if (runeword !== undefined) raw.is_runeword = runeword;
  return item({
    name: "Test item",
    baseCode,
    attributes: { quality, modifiers: [], ...(level === undefined ? {} : { level }) },
    raw,
  });
}

const SASH = "lbl";
const SPIDERWEB_SASH = "ulc";
const HYDRA_BOW = "6lw";
const MATRIARCHAL_BOW = "amb";
const RING = "rin";

const TAIL = " Exact contributors are unverified; other item rolls do not narrow this scope.";

describe("affixLevel", () => {
  it.each([
    [10, 3, 9],
    [1, 3, 2],
    [85, 3, 84],
    [85, 36, 71],
    [85, 61, 71],
    [99, 85, 99],
    [60, 53, 34],
  ])("item level %i on a base of quality level %i rolls at affix level %i", (itemLevel, qualityLevel, expected) => {
    expect(affixLevel(itemLevel, qualityLevel)).toBe(expected);
  });
});

describe("resolveStackedAffixRange", () => {
  it.each<[string, Fixture, string, number | null, number, number]>([
    ["magic Sash at level 10", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", 10, 3, 10],
    ["magic Sash, uncertain line", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", null, 3, 10],
    ["magic Sash at level 1", { quality: "magic", baseCode: SASH, level: 1 }, "maxmana", null, 1, 2],
    ["rare Spiderweb Sash at 85", { quality: "rare", baseCode: SPIDERWEB_SASH, level: 85 }, "maxmana", 15, 11, 20],
    ["crafted Spiderweb Sash at 85", { quality: "crafted", baseCode: SPIDERWEB_SASH, level: 85 }, "maxmana", 40, 10, 40],
    ["magic Hydra Bow at 85", { quality: "magic", baseCode: HYDRA_BOW, level: 85 }, "maxdamage_percent", null, 41, 300],
    ["rare Hydra Bow at 85", { quality: "Rare", baseCode: HYDRA_BOW, level: 85 }, "maxdamage_percent", 450, 41, 500],
    ["crafted Hydra Bow at 85", { quality: "crafted", baseCode: HYDRA_BOW, level: 85 }, "mindamage_percent", null, 20, 580],
    ["rare Hydra Bow at 99", { quality: "rare", baseCode: HYDRA_BOW, level: 99 }, "maxdamage_percent", 600, 41, 600],
    ["rare Matriarchal Bow at 60", { quality: "rare", baseCode: MATRIARCHAL_BOW, level: 60 }, "maxdamage_percent", null, 10, 380],
    ["typographic apostrophe", { quality: "magic", baseCode: "hbw", level: 30, baseName: " Hunter\u2019s Bow" }, "maxdamage_percent", null, 10, 80],
  ])("%s: combined %#", (_, fixture, stat, value, min, max) => {
    expect(resolveStackedAffixRange(fixtureItem(fixture), stat, value, "14")).toMatchObject({ rangeKind: "combined", min, max });
  });

  it.each<[string, Fixture, string, string]>([
    [
      "magic mana",
      { quality: "magic", baseCode: SASH, level: 10 },
      "maxmana",
      "Possible natural stat totals for Season 14 magic Sash, item level 10, before sockets/corruption. One mana prefix; no craft recipe bonus.",
    ],
    [
      "crafted mana",
      { quality: "crafted", baseCode: SPIDERWEB_SASH, level: 85 },
      "maxmana",
      "Possible natural stat totals for Season 14 crafted Spiderweb Sash, item level 85, before sockets/corruption, across possible recipes. One mana prefix; a possible caster recipe adds 10–20 mana, while other recipes add none.",
    ],
    [
      "crafted damage",
      { quality: "crafted", baseCode: HYDRA_BOW, level: 85 },
      "maxdamage_percent",
      "Possible natural stat totals for Season 14 crafted Hydra Bow, item level 85, before sockets/corruption, across possible recipes. One enhanced-damage prefix can stack with one damage/attack-rating prefix; possible recipes add 0, 20–40, or 50–80 ED.",
    ],
    [
      "magic damage",
      { quality: "magic", baseCode: HYDRA_BOW, level: 85 },
      "maxdamage_percent",
      "Possible natural stat totals for Season 14 magic Hydra Bow, item level 85, before sockets/corruption. Magic items permit only one prefix, so the two ED groups cannot stack.",
    ],
    [
      "rare damage, base name as saved",
      { quality: "RARE", baseCode: "hbw", level: 40, baseName: "Hunter\u2019s Bow" },
      "mindamage_percent",
      "Possible natural stat totals for Season 14 rare Hunter\u2019s Bow, item level 40, before sockets/corruption. One enhanced-damage prefix can stack with one damage/attack-rating prefix; Visceral is rare-only.",
    ],
  ])("writes the %s note", (_, fixture, stat, note) => {
    expect(resolveStackedAffixRange(fixtureItem(fixture), stat, null, "14")?.rangeNote).toBe(note + TAIL);
  });

  it.each<[string, Fixture, string, number | null, string, string]>([
    ["a total no candidate reaches", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", 11, "14", RANGE_NOTES.total],
    ["a fractional total", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", 4.5, "14", RANGE_NOTES.total],
    ["enhanced damage on a belt", { quality: "magic", baseCode: SASH, level: 10 }, "maxdamage_percent", 20, "14", RANGE_NOTES.unresolved],
    ["mana on a crafted bow", { quality: "crafted", baseCode: HYDRA_BOW, level: 85 }, "maxmana", 20, "14", RANGE_NOTES.unresolved],
    ["any other stat of a crafted item", { quality: "crafted", baseCode: RING, level: 85 }, "maxhp", 20, "14", RANGE_NOTES.unresolved],
    ["cast rate on a ring", { quality: "rare", baseCode: RING, level: 85 }, "item_fastercastrate", 10, "14", RANGE_NOTES.unresolved],
    ["a resistance", { quality: "rare", baseCode: RING, level: 85 }, "fire_resist", 30, "14", RANGE_NOTES.unresolved],
    ["a skill tab", { quality: "magic", baseCode: RING, level: 85 }, "item_addskill_tab", 2, "14", RANGE_NOTES.unresolved],
    ["a stacking stat in another season", { quality: "rare", baseCode: RING, level: 85 }, "strength", 10, "15", RANGE_NOTES.unresolved],
    ["a covered case in season 13", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", 5, "13", RANGE_NOTES.season],
    ["a covered case in season 15", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", 5, "15", RANGE_NOTES.season],
    ["a covered case off the ladder", { quality: "magic", baseCode: SASH, level: 10 }, "maxmana", 5, "non-ladder", RANGE_NOTES.season],
    [
      "a saved name other than the code's",
      { quality: "magic", baseCode: SPIDERWEB_SASH, level: 10, baseName: "Sash" },
      "maxmana",
      5,
      "14",
      RANGE_NOTES.baseMismatch,
    ],
    ["no item level", { quality: "magic", baseCode: SASH }, "maxmana", 5, "14", RANGE_NOTES.itemLevel],
    ["item level 0", { quality: "magic", baseCode: SASH, level: 0 }, "maxmana", 5, "14", RANGE_NOTES.itemLevel],
    ["item level 100", { quality: "magic", baseCode: SASH, level: 100 }, "maxmana", 5, "14", RANGE_NOTES.itemLevel],
    ["a fractional item level", { quality: "magic", baseCode: SASH, level: 10.5 }, "maxmana", 5, "14", RANGE_NOTES.itemLevel],
  ])("%s is unverified", (_, fixture, stat, value, season, note) => {
    expect(resolveStackedAffixRange(fixtureItem(fixture), stat, value, season)).toEqual({ rangeKind: "unverified", rangeNote: note });
  });

  it("treats season s14 as season 14", () => {
    const sash = fixtureItem({ quality: "magic", baseCode: SASH, level: 10 });
    expect(resolveStackedAffixRange(sash, "maxmana", 10, "s14")).toEqual(resolveStackedAffixRange(sash, "maxmana", 10, "14"));
  });

  it.each<[string, Fixture, string]>([
    ["mana on a magic bow", { quality: "magic", baseCode: HYDRA_BOW, level: 85 }, "maxmana"],
    ["cast rate on a magic belt", { quality: "magic", baseCode: SASH, level: 10 }, "item_fastercastrate"],
    ["cast rate on a rare bow", { quality: "rare", baseCode: HYDRA_BOW, level: 85 }, "item_fastercastrate"],
    ["life on a rare ring", { quality: "rare", baseCode: RING, level: 85 }, "maxhp"],
    ["a unique", { quality: "unique", baseCode: SASH, level: 10 }, "maxmana"],
    ["a set item", { quality: "set", baseCode: HYDRA_BOW, level: 85 }, "maxdamage_percent"],
    ["a normal item", { quality: "normal", baseCode: SASH, level: 10 }, "strength"],
    ["a runeword", { quality: "rare", baseCode: HYDRA_BOW, level: 85, runeword: true }, "maxdamage_percent"],
  ])("%s has no answer", (_, fixture, stat) => {
    expect(resolveStackedAffixRange(fixtureItem(fixture), stat, null, "14")).toBeUndefined();
  });
});
