// On a magic, rare or crafted item one stat can be the sum of several sources (two prefix groups,
// a crafting recipe, an all-resistance affix on top of a single resistance). A single-affix range
// would grade such a total against the wrong bounds, so this module decides, per stat, whether
// stacking is possible, and computes the envelope of natural totals for the two cases that the
// season-14 rules cover completely: flat mana on belts and enhanced damage on missile weapons.
import { ANY_BASE, itemTypes } from "@/game/item-types/item-types";
import { isRecord } from "../ledger/records/saved-record";
import type { InventoryItem } from "../ledger/types";
import { lazy } from "@/lib/lazy";

export type StackedAffixRange = { rangeKind: "combined"; min: number; max: number; rangeNote: string } | { rangeKind: "unverified"; rangeNote: string };

/** One affix row: at most one row of a group can be on an item. */
interface AffixRow {
  group: number;
  min: number;
  max: number;
  level: number;
  lastLevel?: number;
  rareOnly?: true;
}

const LAST_AFFIX_LEVEL = 99;

const belt = (min: number, max: number, level: number, lastLevel?: number): AffixRow => ({
  group: 115,
  min,
  max,
  level,
  ...(lastLevel === undefined ? {} : { lastLevel }),
});

/** The flat maximum-mana prefixes of belts. @public */
export const BELT_MANA: readonly AffixRow[] = [
  belt(1, 2, 1, 2), // Lizard's
  belt(3, 5, 3, 43), // Lizard's
  belt(5, 10, 6, 46), // Snake's
  belt(11, 20, 14), // Serpent's
];

const missile = (group: number, min: number, max: number, level: number, lastLevel?: number, rareOnly = false): AffixRow => ({
  group,
  min,
  max,
  level,
  ...(lastLevel === undefined ? {} : { lastLevel }),
  ...(rareOnly ? { rareOnly: true as const } : {}),
});

/** The enhanced-damage prefixes of missile weapons; a group 111 row also adds attack rating, which is not tabled. @public */
export const MISSILE_ED: readonly AffixRow[] = [
  missile(105, 10, 20, 1, 41), // Jagged
  missile(105, 21, 30, 5, 45), // Deadly
  missile(105, 31, 40, 8, 48), // Vicious
  missile(105, 41, 50, 14, 54), // Brutal
  missile(105, 51, 65, 20, 60), // Massive
  missile(105, 66, 80, 26), // Savage
  missile(105, 81, 100, 32), // Merciless
  missile(105, 101, 200, 41), // Ferocious
  missile(105, 201, 300, 51), // Cruel
  missile(105, 301, 400, 75, undefined, true), // Visceral
  missile(111, 10, 20, 5, 45), // Sharp
  missile(111, 21, 30, 12, 52), // Fine
  missile(111, 31, 40, 19, 59), // Warrior's
  missile(111, 41, 50, 27), // Soldier's
  missile(111, 51, 65, 38), // Knight's
  missile(111, 66, 80, 47), // Lord's
  missile(111, 81, 100, 56), // King's
  missile(111, 101, 150, 56), // Master's
  missile(111, 151, 200, 69), // the missile-only prefix of this group
];

type FamilyKind = "belt" | "missile";
type Tier = readonly [name: string, qualityLevel: number];

interface BaseFamily {
  kind: FamilyKind;
  /** Normal, exceptional and elite. */
  tiers: readonly [Tier, Tier, Tier];
}

const family = (kind: FamilyKind, ...tiers: [Tier, Tier, Tier]): BaseFamily => ({ kind, tiers });

/** The upgrade families of the covered bases, with the quality level of each tier. @public */
export const BASE_FAMILIES: readonly BaseFamily[] = [
  family("belt", ["Sash", 3], ["Demonhide Sash", 36], ["Spiderweb Sash", 61]),
  family("belt", ["Light Belt", 7], ["Sharkskin Belt", 39], ["Vampirefang Belt", 68]),
  family("belt", ["Belt", 12], ["Mesh Belt", 43], ["Mithril Coil", 75]),
  family("belt", ["Heavy Belt", 20], ["Battle Belt", 49], ["Troll Belt", 82]),
  family("belt", ["Plated Belt", 27], ["War Belt", 54], ["Colossus Girdle", 85]),
  family("missile", ["Short Bow", 1], ["Edge Bow", 30], ["Spider Bow", 55]),
  family("missile", ["Hunter's Bow", 5], ["Razor Bow", 33], ["Blade Bow", 60]),
  family("missile", ["Long Bow", 8], ["Cedar Bow", 35], ["Shadow Bow", 63]),
  family("missile", ["Composite Bow", 12], ["Double Bow", 39], ["Great Bow", 68]),
  family("missile", ["Short Battle Bow", 18], ["Short Siege Bow", 43], ["Diamond Bow", 72]),
  family("missile", ["Long Battle Bow", 23], ["Large Siege Bow", 46], ["Crusader Bow", 77]),
  family("missile", ["Short War Bow", 27], ["Rune Bow", 49], ["Ward Bow", 80]),
  family("missile", ["Long War Bow", 31], ["Gothic Bow", 52], ["Hydra Bow", 85]),
  family("missile", ["Light Crossbow", 6], ["Arbalest", 34], ["Pellet Bow", 57]),
  family("missile", ["Crossbow", 15], ["Siege Crossbow", 40], ["Gorgon Crossbow", 67]),
  family("missile", ["Heavy Crossbow", 24], ["Ballista", 47], ["Colossus Crossbow", 75]),
  family("missile", ["Repeating Crossbow", 33], ["Chu-Ko-Nu", 54], ["Demon Crossbow", 84]),
  family("missile", ["Stag Bow", 18], ["Ashwood Bow", 39], ["Matriarchal Bow", 53]),
  family("missile", ["Reflex Bow", 27], ["Ceremonial Bow", 47], ["Grand Matron Bow", 78]),
];

type Quality = "magic" | "rare" | "crafted";
type Bonus = readonly [min: number, max: number];

const NO_BONUS: readonly Bonus[] = [[0, 0]];
/** A crafting recipe's attributes take no random affix slot. */
const CRAFTED_MANA_BONUSES: readonly Bonus[] = [
  [0, 0],
  [10, 20],
];
const CRAFTED_DAMAGE_BONUSES: readonly Bonus[] = [
  [0, 0],
  [20, 40],
  [50, 80],
];
const PREFIX_BUDGET: Readonly<Record<Quality, number>> = { magic: 1, rare: 3, crafted: 3 };

const MANA = "maxmana";
const DAMAGE_STATS: ReadonlySet<string> = new Set(["maxdamage_percent", "mindamage_percent"]);
/** Stats that several sources can add to on any base. */
const STACKING_STATS: ReadonlySet<string> = new Set([
  "strength",
  "dexterity",
  "vitality",
  "energy",
  "all_resist",
  "fireresist",
  "fire_resist",
  "coldresist",
  "cold_resist",
  "lightresist",
  "light_resist",
  "poisonresist",
  "poison_resist",
  "item_singleskill",
  "item_addskill_tab",
]);
const CAST_RATE = "item_fastercastrate";
const COVERED_SEASONS: ReadonlySet<string> = new Set(["14", "s14"]);

export const RANGE_NOTES = {
  unresolved: "Combined range unverified: eligible affix, recipe or base contributions have not been fully resolved.",
  season: "Combined range unverified for this season; the reviewed contribution rules cover Season 14.",
  baseMismatch: "Combined range unverified because the saved base name and code disagree.",
  itemLevel: "Combined range unverified: item level is needed to check eligible affix tiers.",
  total: "Combined range unverified for this measured total; additional sources or item history may be missing.",
} as const;

const SCOPE_SENTENCES = {
  craftedMana: "One mana prefix; a possible caster recipe adds 10–20 mana, while other recipes add none.",
  craftedDamage: "One enhanced-damage prefix can stack with one damage/attack-rating prefix; possible recipes add 0, 20–40, or 50–80 ED.",
  mana: "One mana prefix; no craft recipe bonus.",
  magicDamage: "Magic items permit only one prefix, so the two ED groups cannot stack.",
  rareDamage: "One enhanced-damage prefix can stack with one damage/attack-rating prefix; Visceral is rare-only.",
} as const;

const unverified = (rangeNote: string): StackedAffixRange => ({ rangeKind: "unverified", rangeNote });

const normalise = (name: string): string =>
  name
    .trim()
    .replace(/[\u2018\u2019]/g, "'")
    .toLowerCase();

/** Base code to its base name in the item-type list; the first listing of a code wins. */
const baseNameByCode = lazy((): ReadonlyMap<string, string> => {
  const names = new Map<string, string>();
  for (const type of itemTypes) {
    for (const base of type.bases) {
      if (base.value !== ANY_BASE && !names.has(base.value)) names.set(base.value, base.label);
    }
  }
  return names;
});

const familyByName = lazy((): ReadonlyMap<string, { family: BaseFamily; tier: number }> => {
  const byName = new Map<string, { family: BaseFamily; tier: number }>();
  for (const entry of BASE_FAMILIES) {
    entry.tiers.forEach(([name], tier) => {
      const key = normalise(name);
      if (!byName.has(key)) byName.set(key, { family: entry, tier });
    });
  }
  return byName;
});

function qualityOf(item: InventoryItem): Quality | null {
  const quality = item.attributes.quality.toLowerCase();
  return quality === "magic" || quality === "rare" || quality === "crafted" ? quality : null;
}

/** The affix level at which an item of this level and base quality level rolls its affixes. */
export function affixLevel(itemLevel: number, qualityLevel: number): number {
  const effective = Math.max(itemLevel, qualityLevel);
  const half = Math.floor(qualityLevel / 2);
  return effective < LAST_AFFIX_LEVEL - half ? effective - half : 2 * effective - LAST_AFFIX_LEVEL;
}

interface Combination {
  min: number;
  max: number;
  prefixes: number;
}

/** Every pooled sum of at most one row per group within the prefix budget, with each recipe bonus. */
function candidates(rows: readonly AffixRow[], level: number, quality: Quality, bonuses: readonly Bonus[]): Combination[] {
  const eligible = rows.filter((row) => row.level <= level && level <= (row.lastLevel ?? LAST_AFFIX_LEVEL) && (!row.rareOnly || quality === "rare"));
  const budget = PREFIX_BUDGET[quality];
  let combinations: Combination[] = [{ min: 0, max: 0, prefixes: 0 }];
  const groups = [...new Set(eligible.map((row) => row.group))];
  for (const group of groups) {
    const members = eligible.filter((row) => row.group === group);
    combinations = combinations.flatMap((combination) => [
      combination,
      ...(combination.prefixes < budget
        ? members.map((row) => ({ min: combination.min + row.min, max: combination.max + row.max, prefixes: combination.prefixes + 1 }))
        : []),
    ]);
  }
  return combinations
    .flatMap((combination) => bonuses.map(([min, max]) => ({ ...combination, min: combination.min + min, max: combination.max + max })))
    .filter((combination) => combination.max > 0);
}

function scopeSentence(quality: Quality, mana: boolean): string {
  if (quality === "crafted") return mana ? SCOPE_SENTENCES.craftedMana : SCOPE_SENTENCES.craftedDamage;
  if (mana) return SCOPE_SENTENCES.mana;
  return quality === "magic" ? SCOPE_SENTENCES.magicDamage : SCOPE_SENTENCES.rareDamage;
}

function combinedNote(quality: Quality, baseName: string, itemLevel: number, mana: boolean): string {
  const recipes = quality === "crafted" ? ", across possible recipes" : "";
  return (
    `Possible natural stat totals for Season 14 ${quality} ${baseName}, item level ${itemLevel}, before sockets/corruption${recipes}. ` +
    `${scopeSentence(quality, mana)} Exact contributors are unverified; other item rolls do not narrow this scope.`
  );
}

/**
 * Whether the stat of a line may be a stacked total, and for the covered cases the envelope of every
 * natural total the item's quality, base and level allow. `value` is the line's natural roll, or null.
 */
export function resolveStackedAffixRange(item: InventoryItem, stat: string, value: number | null, seasonId: string): StackedAffixRange | undefined {
  const quality = qualityOf(item);
  if (quality === null || item.raw.is_runeword === true) return undefined;

  const rawBase = item.raw.base;
  const savedName = isRecord(rawBase) && typeof rawBase.name === "string" ? rawBase.name : undefined;
  const codeName = baseNameByCode().get(item.baseCode);
  const baseName = savedName ?? codeName;
  const found = baseName === undefined ? undefined : familyByName().get(normalise(baseName));

  const mana = stat === MANA;
  const target = (mana && found?.family.kind === "belt") || (DAMAGE_STATS.has(stat) && found?.family.kind === "missile");
  if (!target) {
    const mayStack = quality === "crafted" || DAMAGE_STATS.has(stat) || STACKING_STATS.has(stat) || (stat === CAST_RATE && found === undefined);
    return mayStack ? unverified(RANGE_NOTES.unresolved) : undefined;
  }
  // A target has a family, so it has a base name.
  if (!found || baseName === undefined) return undefined;
  if (!COVERED_SEASONS.has(seasonId)) return unverified(RANGE_NOTES.season);
  if (savedName !== undefined && codeName !== undefined && normalise(savedName) !== normalise(codeName)) {
    return unverified(RANGE_NOTES.baseMismatch);
  }
  const itemLevel = item.attributes.level;
  if (itemLevel === undefined || !Number.isInteger(itemLevel) || itemLevel < 1 || itemLevel > LAST_AFFIX_LEVEL) {
    return unverified(RANGE_NOTES.itemLevel);
  }

  // Upgrading a rare or crafted item keeps its affixes, so each lower tier is a possible origin of its own.
  const firstTier = quality === "magic" ? found.tier : 0;
  const rows = mana ? BELT_MANA : MISSILE_ED;
  const bonuses = quality === "crafted" ? (mana ? CRAFTED_MANA_BONUSES : CRAFTED_DAMAGE_BONUSES) : NO_BONUS;
  const pool: Combination[] = [];
  for (let tier = firstTier; tier <= found.tier; tier += 1) {
    const [, qualityLevel] = found.family.tiers[tier]!;
    pool.push(...candidates(rows, affixLevel(itemLevel, qualityLevel), quality, bonuses));
  }
  const fits = value === null || (Number.isInteger(value) && pool.some((range) => range.min <= value && value <= range.max));
  if (pool.length === 0 || !fits) return unverified(RANGE_NOTES.total);
  return {
    rangeKind: "combined",
    min: Math.min(...pool.map((range) => range.min)),
    max: Math.max(...pool.map((range) => range.max)),
    rangeNote: combinedNote(quality, baseName, itemLevel, mana),
  };
}
