/**
 * Snapshot files of a full shared stash, as a user would export them: the stash service's rows of
 * unique and set items, rares, magic charms, runes and gems with their modifiers, normalised by the
 * page's own reading of a stash answer. The same count gives the same file.
 */
import { normalizeSharedStash } from "../../../src/pages/orvane/lib/inventory/snapshot-import";
import type { InventorySnapshot, RealmKey } from "../../../src/pages/orvane/lib/ledger/types";
import { allItems } from "../../../src/game/tables/items";
import { RUNE_NAME_TO_BASE_CODE } from "../../../src/game/market/api-mapping";
import { SITE_BASE_NAME_BY_CODE } from "../../../src/game/market/catalog";

export const STASH_REALM: RealmKey = { ownerId: "stash-owner", account: "FullStash", seasonId: "14", ladder: true, hardcore: false };
const STASH_OBSERVED_AT = Date.UTC(2026, 11, 3);
/** A shared stash page holds 10 × 10 cells. */
const PAGE_SIDE = 10;

const RARE_PREFIXES = ["Grim", "Doom", "Storm", "Blood", "Rune", "Shadow", "Viper", "Eagle", "Dread", "Wraith", "Gale", "Bone"];
const RARE_SUFFIXES = ["Band", "Loop", "Coil", "Eye", "Gyre", "Noose", "Circle", "Torc", "Visage", "Hold", "Grip", "Song"];
const RARE_BASES: readonly [code: string, name: string][] = [
  ["rin", "Ring"],
  ["amu", "Amulet"],
  ["jew", "Jewel"],
  ["ci0", "Circlet"],
  ["ulg", "Vampirebone Gloves"],
  ["uhb", "Myrmidon Greaves"],
];
const CHARM_BASES: readonly [code: string, name: string][] = [
  ["cm1", "Small Charm"],
  ["cm2", "Large Charm"],
  ["cm3", "Grand Charm"],
];
const CHARM_AFFIXES = ["Sharp", "Fine", "Shimmering", "Lion Branded", "Sounding"];
const GEMS: readonly [code: string, name: string][] = [
  ["gpv", "Perfect Amethyst"],
  ["gpw", "Perfect Diamond"],
  ["gpr", "Perfect Ruby"],
  ["gpb", "Perfect Sapphire"],
  ["skz", "Perfect Skull"],
];
/** Stat names as the stash service gives them, with the label it writes for a value. */
const MODIFIERS: readonly [name: string, label: (value: number) => string, max: number][] = [
  ["maxhp", (v) => `+${v} to Life`, 60],
  ["maxmana", (v) => `+${v} to Mana`, 60],
  ["strength", (v) => `+${v} to Strength`, 30],
  ["dexterity", (v) => `+${v} to Dexterity`, 30],
  ["item_fastercastrate", (v) => `+${v}% Faster Cast Rate`, 20],
  ["item_fasterattackrate", (v) => `+${v}% Increased Attack Speed`, 20],
  ["item_magicbonus", (v) => `${v}% Better Chance of Getting Magic Items`, 50],
  ["fireresist", (v) => `Fire Resist +${v}%`, 40],
  ["coldresist", (v) => `Cold Resist +${v}%`, 40],
  ["lightresist", (v) => `Lightning Resist +${v}%`, 40],
  ["item_allskills", (v) => `+${v} to All Skills`, 3],
  ["item_armor_percent", (v) => `+${v}% Enhanced Defense`, 200],
];
const RUNE_NAMES = Object.keys(RUNE_NAME_TO_BASE_CODE);

/** A small seeded generator, so every run writes the same stash. */
function numbers(seed: number) {
  let state = seed >>> 0;
  return (below: number) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(state ^ (state >>> 15), 1 | state);
    mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed);
    return (((mixed ^ (mixed >>> 14)) >>> 0) % below) | 0;
  };
}

type Pick = ReturnType<typeof numbers>;

function modifiers(pick: Pick, count: number) {
  const first = pick(MODIFIERS.length);
  return Array.from({ length: count }, (_, index) => {
    const [name, label, max] = MODIFIERS[(first + index) % MODIFIERS.length]!;
    const value = 1 + pick(max);
    return { name, values: [value], label: label(value), priority: 20 - index };
  });
}

/** One stash row of the kind the index gives: a fifth each of uniques, sets, rares, charms and runes or gems. */
function stashRow(index: number, pick: Pick): Record<string, unknown> {
  const place = {
    location: { storage: "Shared Stash", stash_page: 1 + Math.floor(index / (PAGE_SIDE * PAGE_SIDE)) },
    position: { column: index % PAGE_SIDE, row: Math.floor(index / PAGE_SIDE) % PAGE_SIDE },
  };
  const hash = `stash-${index.toString(16).padStart(6, "0")}`;
  const itemLevel = 60 + pick(40);
  switch (index % 5) {
    case 0:
    case 1: {
      const catalogued = allItems[pick(allItems.length)]!;
      const stem = catalogued.image.invfile.replace(/^inv/, "");
      const baseCode = SITE_BASE_NAME_BY_CODE.has(stem) ? stem : RARE_BASES[pick(RARE_BASES.length)]![0];
      return {
        hash,
        name: catalogued.name,
        base_code: baseCode,
        quality: { name: catalogued.kind === "item.unique" ? "Unique" : "Set" },
        item_level: itemLevel,
        is_identified: true,
        is_ethereal: pick(10) === 0,
        modifiers: modifiers(pick, 4 + pick(4)),
        ...place,
      };
    }
    case 2: {
      const [baseCode, baseName] = RARE_BASES[pick(RARE_BASES.length)]!;
      return {
        hash,
        name: `${RARE_PREFIXES[pick(RARE_PREFIXES.length)]} ${RARE_SUFFIXES[pick(RARE_SUFFIXES.length)]}`,
        base_code: baseCode,
        base: { id: baseCode, name: baseName },
        quality: { name: "Rare" },
        item_level: itemLevel,
        is_identified: true,
        modifiers: modifiers(pick, 3 + pick(4)),
        ...place,
      };
    }
    case 3: {
      const [baseCode, baseName] = CHARM_BASES[pick(CHARM_BASES.length)]!;
      return {
        hash,
        name: `${CHARM_AFFIXES[pick(CHARM_AFFIXES.length)]} ${baseName}`,
        base_code: baseCode,
        base: { id: baseCode, name: baseName },
        quality: { name: "Magic" },
        item_level: itemLevel,
        modifiers: modifiers(pick, 1 + pick(2)),
        ...place,
      };
    }
    default: {
      const quantity = 1 + pick(20);
      if (pick(2) === 0) {
        const name = RUNE_NAMES[pick(RUNE_NAMES.length)]!;
        return {
          hash,
          name,
          base_code: RUNE_NAME_TO_BASE_CODE[name],
          quality: { name: "Normal" },
          modifiers: [{ name: "quantity", values: [quantity] }],
          ...place,
        };
      }
      const [baseCode, name] = GEMS[pick(GEMS.length)]!;
      return { hash, name, base_code: baseCode, quality: { name: "Normal" }, modifiers: [{ name: "quantity", values: [quantity] }], ...place };
    }
  }
}

/** A snapshot of a shared stash of count items. */
export function fullStash(count: number): InventorySnapshot {
  const pick = numbers(count);
  const items = Array.from({ length: count }, (_, index) => stashRow(index, pick));
  const currency = { gold: 2_500_000, wss: 12, puzzlebox: 3, runes: { ber: 2, jah: 1 } };
  return { ...normalizeSharedStash({ items, currency }, STASH_REALM, STASH_OBSERVED_AT), id: `full-stash-${count}` };
}

/** The file's text: the snapshot as the export writes it. */
export function fullStashFile(count: number): string {
  return JSON.stringify(fullStash(count));
}
