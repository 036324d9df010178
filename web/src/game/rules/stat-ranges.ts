// The roll ranges the game's item tooltip draws after a stat line. The rules are the tooltip's own,
// the irregular ones included, so that a price check never disagrees with the game.
import { runeWords } from "../tables/items";
import { STAT_RANGE_DATA, type TxtMod, type TxtSlots } from "../tables/stat-ranges.data";
import { getTypeFromBaseType } from "./utils";

export interface Stat {
  readonly stat_id: number;
  readonly name: string;
  readonly value?: number;
}

export interface Item {
  /** For a unique or set item, its game key. */
  readonly name: string;
  readonly quality: string;
  /** The base's display name. */
  readonly type: string;
  readonly iLevel?: number;
  readonly isRuneword: boolean;
  readonly runeword: string;
  readonly stats: readonly Stat[];
}

/** @public */
export interface Range {
  readonly min: number;
  readonly max: number;
}

export interface StatRange extends Range {
  /** On a minimum-damage line: the range of the paired maximum damage. */
  readonly to?: Range;
  /** A per-character-level stat; min and max are already divided by 8. */
  readonly perLevel?: true;
}

/** The stat ids the engine names. */
const S = {
  enhancedMaxDamage: 17,
  enhancedMinDamage: 18,
  minDamage: 21,
  maxDamage: 22,
  secondaryMinDamage: 23,
  secondaryMaxDamage: 24,
  enhancedDamage: 25,
  fireResist: 39,
  lightResist: 41,
  coldResist: 43,
  poisonResist: 45,
  minFire: 48,
  maxFire: 49,
  minLight: 50,
  maxLight: 51,
  minMagic: 52,
  maxMagic: 53,
  minCold: 54,
  maxCold: 55,
  minPoison: 57,
  maxPoison: 58,
  classSkills: 83,
  skillTab: 188,
  skillOnStriking: 195,
  skillOnKill: 196,
  skillOnDeath: 197,
  skillOnHit: 198,
  skillOnLevelUp: 199,
  skillOnCast: 200,
  skillWhenStruck: 201,
  charged: 204,
  defensePerLevel: 214,
  maxDamagePerLevel: 218,
  maxEnhancedDamagePerLevel: 219,
  findGemsPerLevel: 251,
  maxDamagePerTime: 272,
  maxEnhancedDamagePerTime: 273,
} as const;

/** @public */
export const NO_RANGE_STATS: ReadonlySet<number> = new Set([
  S.skillOnStriking,
  S.skillOnKill,
  S.skillOnDeath,
  S.skillOnHit,
  S.skillOnLevelUp,
  S.skillOnCast,
  S.skillWhenStruck,
  S.charged,
]);
/** @public */
export const ENHANCED_DAMAGE_STATS: ReadonlySet<number> = new Set([
  S.enhancedMaxDamage,
  S.enhancedMinDamage,
  S.enhancedDamage,
  S.maxEnhancedDamagePerLevel,
  S.maxEnhancedDamagePerTime,
]);
/** @public */
export const MAX_DAMAGE_STATS: ReadonlySet<number> = new Set([S.maxDamage, S.secondaryMaxDamage, S.maxDamagePerLevel, S.maxDamagePerTime]);
/** @public */
export const MIN_DAMAGE_STATS: ReadonlySet<number> = new Set([S.minDamage, S.secondaryMinDamage]);
/** @public */
export const MAX_ELEM_OF: ReadonlyMap<number, number> = new Map([
  [S.minFire, S.maxFire],
  [S.minLight, S.maxLight],
  [S.minMagic, S.maxMagic],
  [S.minCold, S.maxCold],
  [S.minPoison, S.maxPoison],
  [S.minDamage, S.maxDamage],
]);
/** @public */
export const RESISTS: ReadonlySet<number> = new Set([S.fireResist, S.lightResist, S.coldResist, S.poisonResist]);
/** @public */
export const RES_ALL = "res-all";
/** @public */
export const DMG_MAX = "dmg-max";
/** @public */
export const QUALITY_RANK: ReadonlyMap<string, number> = new Map([
  ["Magic", 4],
  ["Rare", 6],
  ["Crafted", 8],
]);
const RARE_RANK = 6;
const CRAFTED_RANK = 8;
const AFFIX_LEVEL_CAP = 99;
/** Per-level stats hold their values in eighths. */
const PER_LEVEL_DIVISOR = 8;
const NO_STAT = -1;
/** Function codes of a property. */
const FN_MIN_DAMAGE = 5;
const FN_MAX_DAMAGE = 6;
const FN_ENHANCED_DAMAGE = 7;
const FN_PAIRED_MIN = 15;
const FN_PAIRED_MAX = 16;
const FN_PER_LEVEL = 17;
const FN_RANDOM_CLASS_SKILL = 36;

/** A table's own row under an untrusted key; inherited members such as "constructor" are no rows. */
export function own<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

/** A property's stat ids, up to its first absent one. */
function stats(code: string): readonly number[] {
  const row = own(STAT_RANGE_DATA.props, code);
  if (row === undefined) return [];
  const end = row[0].indexOf(NO_STAT);
  return end < 0 ? row[0] : row[0].slice(0, end);
}

function funcs(code: string): readonly number[] {
  return own(STAT_RANGE_DATA.props, code)?.[1] ?? [];
}

/** A row's slots in order, up to the first empty slot or unknown property. */
function* walk(slots: TxtSlots): Generator<TxtMod> {
  for (const slot of slots) {
    if (slot === null || own(STAT_RANGE_DATA.props, slot[0]) === undefined) return;
    yield slot;
  }
}

function modFor(slots: TxtSlots, nStat: number, param: number): TxtMod | undefined {
  if (NO_RANGE_STATS.has(nStat)) return undefined;
  for (const slot of walk(slots)) {
    const st = stats(slot[0]);
    const fn = funcs(slot[0]);
    const noStat = st.length === 0;
    if (noStat && fn[0] === FN_ENHANCED_DAMAGE && ENHANCED_DAMAGE_STATS.has(nStat)) return slot;
    if (noStat && fn[0] === FN_MAX_DAMAGE && MAX_DAMAGE_STATS.has(nStat)) return slot;
    if (noStat && fn[0] === FN_MIN_DAMAGE && MIN_DAMAGE_STATS.has(nStat)) return slot;
    if (fn[0] === FN_PER_LEVEL && nStat === S.maxEnhancedDamagePerLevel) return slot;
    for (let j = 0; j < st.length; j += 1) {
      if (st[j] !== nStat) continue;
      // Class skills and skill tabs match whatever the parameter; a random class skill never answers for them.
      if (nStat === S.skillTab || nStat === S.classSkills) {
        if (fn[j] !== FN_RANDOM_CLASS_SKILL) return slot;
      } else if (slot[1] === param && fn[j] !== FN_PAIRED_MIN && fn[j] !== FN_PAIRED_MAX) {
        return slot;
      }
    }
  }
  return undefined;
}

/** Another slot of the row that also sets the stat, such as `res-all` beside a single resistance. */
function allStatMod(slots: TxtSlots, nStat: number, origin: TxtMod): TxtMod | undefined {
  for (const slot of walk(slots)) {
    if (slot[0] !== origin[0] && stats(slot[0]).includes(nStat)) return slot;
  }
  return undefined;
}

/** The maximum-damage partner of a minimum-damage line. */
function maxElemMod(slots: TxtSlots, nStat: number, origin: TxtMod): TxtMod | undefined {
  const wanted = MAX_ELEM_OF.get(nStat);
  if (wanted === undefined && nStat !== S.secondaryMinDamage) return undefined;
  for (const slot of walk(slots)) {
    if (slot[0] === origin[0]) continue;
    if (nStat === S.secondaryMinDamage ? slot[0] === DMG_MAX : stats(slot[0]).includes(wanted as number)) return slot;
  }
  return undefined;
}

function isPerLevel(nStat: number): boolean {
  return nStat >= S.defensePerLevel && nStat <= S.findGemsPerLevel;
}

function rangeFrom(min: number, max: number, partner: TxtMod | undefined, nStat: number): StatRange | null {
  if (!(min < max) && partner === undefined) return null;
  if (isPerLevel(nStat)) return { min: min / PER_LEVEL_DIVISOR, max: max / PER_LEVEL_DIVISOR, perLevel: true };
  if (partner === undefined) return { min, max };
  const [, , toMin, toMax] = partner;
  if (!(toMin < toMax)) return null;
  return { min, max: min < max ? max : min, to: { min: toMin, max: toMax } };
}

function fixedRange(slots: TxtSlots, nStat: number, param: number): StatRange | null {
  const mod = modFor(slots, nStat, param);
  if (mod === undefined) return null;
  const extra = allStatMod(slots, nStat, mod);
  const min = mod[2] + (extra?.[2] ?? 0);
  const max = mod[3] + (extra?.[3] ?? 0);
  return rangeFrom(min, max, maxElemMod(slots, nStat, mod), nStat);
}

/** A type and all its ancestors, depth first in column order, each once. */
export function typeChain(type: string): Set<string> {
  const chain = new Set<string>();
  const visit = (code: string) => {
    if (code === "" || chain.has(code)) return;
    chain.add(code);
    for (const parent of own(STAT_RANGE_DATA.itemTypes, code) ?? []) visit(parent);
  };
  visit(type);
  return chain;
}

interface BaseInfo {
  readonly automagic: 0 | 1;
  readonly chain: ReadonlySet<string>;
}

function baseOf(item: Item): BaseInfo | undefined {
  const code = getTypeFromBaseType(item.type ?? "")?.base;
  const row = code === undefined ? undefined : own(STAT_RANGE_DATA.bases, code);
  if (row === undefined) return undefined;
  return { automagic: row[1], chain: typeChain(row[0]) };
}

const meets = (types: readonly string[], chain: ReadonlySet<string>) => types.some((type) => chain.has(type));

interface ResistState {
  readonly isSingleRes: boolean;
  readonly hasAllRes: boolean;
}

function resistState(item: Item, nStat: number): ResistState {
  const lines = (item.stats ?? []).filter((line) => RESISTS.has(line.stat_id)).sort((a, b) => a.stat_id - b.stat_id);
  const present = new Set<number>();
  let isSingleRes = false;
  let allResVal = 0;
  let minResVal = Number.MAX_SAFE_INTEGER;
  let currentResVal = 0;
  for (const line of lines) {
    const value = line.value ?? 0;
    present.add(line.stat_id);
    if (allResVal === 0) {
      allResVal = value;
      if (line.stat_id === nStat) {
        isSingleRes = true;
        currentResVal = value;
      }
    } else if (value > allResVal) {
      if (line.stat_id === nStat) {
        isSingleRes = true;
        currentResVal = value;
      } else {
        isSingleRes = false;
      }
    } else if (value < minResVal) {
      minResVal = value;
    }
  }
  if (isSingleRes && currentResVal <= minResVal) isSingleRes = false;
  return { isSingleRes, hasAllRes: present.size === RESISTS.size };
}

function affixRange(item: Item, nStat: number, param: number): StatRange | null {
  const base = baseOf(item);
  if (base === undefined) return null;
  const rank = QUALITY_RANK.get(item.quality) ?? 0;
  const itemLevel = item.iLevel ?? 0;
  const { isSingleRes, hasAllRes } = resistState(item, nStat);
  const statIsRes = RESISTS.has(nStat);
  let min = 0;
  let max = 0;
  let allResMin = 0;
  let allResMax = 0;
  let elem: TxtMod | undefined;
  for (const [automagic, version, level, spawnable, rare, itypes, etypes, mods] of STAT_RANGE_DATA.affixes) {
    if (automagic === 1 && base.automagic === 0) break;
    if (version === 0 || level > AFFIX_LEVEL_CAP || level > itemLevel) continue;
    if (rank < CRAFTED_RANK && spawnable === 0) continue;
    if (rank >= RARE_RANK && rare === 0) continue;
    if (meets(etypes, base.chain) || !meets(itypes, base.chain)) continue;
    const mod = modFor(mods, nStat, param);
    if (mod === undefined) continue;
    elem = maxElemMod(mods, nStat, mod);
    if (mod[0] === RES_ALL) {
      allResMin = allResMin === 0 ? mod[2] : Math.min(allResMin, mod[2]);
      allResMax = Math.max(mod[3], allResMax);
    }
    if (statIsRes && !isSingleRes && hasAllRes && mod[0] !== RES_ALL) continue;
    min = min === 0 ? mod[2] : Math.min(min, mod[2]);
    max = Math.max(mod[3], max);
  }
  if (isSingleRes && hasAllRes) {
    min += allResMin;
    max += allResMax;
  }
  return rangeFrom(min, max, elem, nStat);
}

/** Runeword display name → its distinct game keys, in table order. */
const RUNEWORD_KEYS: ReadonlyMap<string, readonly string[]> = (() => {
  const keys = new Map<string, string[]>();
  for (const { name, key } of runeWords) {
    const list = keys.get(name) ?? [];
    if (!list.includes(key)) list.push(key);
    keys.set(name, list);
  }
  return keys;
})();

/** The fixed row of a runeword, unique or set item. */
export function fixedMods(item: Item): TxtSlots | null {
  if (item.isRuneword) {
    const keys = RUNEWORD_KEYS.get(item.runeword) ?? [];
    const candidates = keys.flatMap((key) => own(STAT_RANGE_DATA.runewords, key) ?? []);
    // A runeword whose keys have no class rows has no row, rather than a missing first candidate.
    if (candidates.length === 0) return null;
    const base = candidates.length >= 2 ? baseOf(item) : undefined;
    if (base === undefined) return candidates[0]![2];
    const fit = candidates.find(([itypes, etypes]) => meets(itypes, base.chain) && !meets(etypes, base.chain));
    return fit === undefined ? null : fit[2];
  }
  const name = item.name ?? "";
  if (name === "") return null;
  if (item.quality === "Unique") return own(STAT_RANGE_DATA.uniques, name) ?? null;
  if (item.quality === "Set") return own(STAT_RANGE_DATA.sets, name) ?? null;
  return null;
}

/** The range the tooltip draws after the item's line of stat nStat with layer param, or null when it draws none. */
export function bhStatRange(item: Item, nStat: number, param = 0): StatRange | null {
  if (!item.isRuneword && QUALITY_RANK.has(item.quality)) return affixRange(item, nStat, param);
  const slots = fixedMods(item);
  return slots === null ? null : fixedRange(slots, nStat, param);
}
