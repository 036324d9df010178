import { SITE_TYPE_BY_BASE } from "@/game/market/catalog";
import { modToStatKey } from "@/game/market/mod-to-stat-key";
import { parseStatKey, pinsMatch } from "@/game/market/stat-key";
import { STAT_OPTIONS, statLabel } from "@/game/market/stat-options";
import { WEAPON_GROUPS } from "@/game/market/weapon-groups";
import { savedModifiers, type ModifierRow } from "./item-rolls";
import { isFiniteNumber, isRecord } from "../ledger/records/saved-record";
import { affixSearchSchema } from "../ledger/records/schema";
import type { AffixSearch, InventoryItem } from "../ledger/types";
import { lazy } from "@/lib/lazy";

// Affix search: a rare or crafted item has no name the market can search by, so its search narrows
// the base's listings by up to three of its lines. A filter asks only for the presence of a line (and,
// for a skill line, the exact skill, tab or class), never for an amount.

/** Any resistance line satisfies this one key, so a search asks for any resistance. */
export const RESIST_KEY = "all_resist|fireresist|coldresist|lightresist|poisonresist";
const RESIST_LABEL = "Resistances (any element)";
const RESIST_NAMES: ReadonlySet<string> = new Set(RESIST_KEY.split("|"));
const CORRUPTION_SUFFIX = " (corruption)";

/** Lines never offered as a filter. @public */
export const OMIT: ReadonlySet<string> = new Set([
  "quantity",
  "corrupted",
  "desecrated",
  "desecrator",
  "corruptor",
  "item_numsockets",
  "armorclass",
  "item_level",
  "levelreq",
  "maxdurability",
  "durability",
]);

/** Skill lines whose parameter a filter may pin, with the value slot that holds it. @public */
export const PARAM_SLOT: ReadonlyMap<string, number> = new Map([
  ...["item_addclassskills", "item_addskill_tab", "item_singleskill", "item_nonclassskill", "item_aura"].map((name) => [name, 0] as const),
  ...[
    "item_skillonattack",
    "item_skillonhit",
    "item_skillongethit",
    "item_skillonkill",
    "item_skillondeath",
    "item_skillonlevelup",
    "item_skilloncast",
    "item_charged_skill",
  ].map((name) => [name, 1] as const),
]);

export const AFFIX_SEARCH_UNSUPPORTED = "Affix searches are available for rare and crafted items";
export const AFFIX_NOT_ON_ITEM = "Select only affixes present on this item";

const MAX_PRESENCE_NAMES = 8;
const PRESENCE_NAME = /^[a-z][a-z0-9_]{0,99}$/;
const MAX_PIN_VALUE = 999_999;
const RECOMMENDED_COUNT = 3;
const ROLL_PLACEHOLDER = /[+-]?\{[XY]\}(\s*%)?/g;
const SKILL_TAB_KEY = "item_addskill_tab";
const SKILL_TAB_LABEL_PREFIX = "+{X} to ";
const GRAND_CHARM = "cm3";

export interface AffixSearchOption {
  key: string;
  label: string;
  /** The item's numbers for the key, one per contributing line, in line order. */
  values: number[];
  recommended: boolean;
}

/** A skill tab id; undefined: no skill-tree line; null: a skill-tree line whose identity cannot be verified. */
export type SkillTree = number | null | undefined;

/** Whether a key asks only for the presence of a line, pinning at most the skill a skill line grants. */
export function isPresenceKey(key: string): boolean {
  const { names, pins } = parseStatKey(key);
  if (names.length < 1 || names.length > MAX_PRESENCE_NAMES || !names.every((name) => PRESENCE_NAME.test(name))) return false;
  if (!names.some((name) => PARAM_SLOT.has(name))) return pins.length === 0;
  const slot = PARAM_SLOT.get(names[0]!);
  if (slot === undefined || !names.every((name) => PARAM_SLOT.get(name) === slot) || pins.length !== 1) return false;
  const [pin] = pins;
  const value = pin!.values?.length === 1 ? pin!.values[0]! : -1;
  return pin!.index === slot && Number.isInteger(value) && value >= 0 && value <= MAX_PIN_VALUE;
}

export function supportsAffixSearch(item: InventoryItem): boolean {
  const quality = item.attributes.quality.trim().toLowerCase();
  return (quality === "rare" || quality === "crafted") && item.raw.is_runeword !== true;
}

export function isMagicGrandCharm(item: InventoryItem): boolean {
  return item.baseCode === GRAND_CHARM && item.attributes.quality.toLowerCase() === "magic";
}

const WEAPON_TYPES: ReadonlySet<string> = new Set(WEAPON_GROUPS.find((group) => group.id === "weapons")?.types ?? []);
const AMULET_TYPES: ReadonlySet<string> = new Set(["amul", "amu", "circ"]);
const SKILL_RULE = /^(?:item_addclassskills|item_addskill_tab|item_singleskill|item_nonclassskill|item_elemskill_.*)$/;

/** What of the item the search priorities depend on. */
interface ItemShape {
  gloves: boolean;
  boots: boolean;
  amulet: boolean;
  physicalWeapon: boolean;
}

function itemShape(item: InventoryItem, rows: readonly ModifierRow[]): ItemShape {
  const type = SITE_TYPE_BY_BASE.get(item.baseCode) ?? "";
  const enhancedDamage = rows.find((row) => row.name === "maxdamage_percent");
  return {
    gloves: type === "glov",
    boots: type === "boot",
    amulet: AMULET_TYPES.has(type) || item.baseCode === "amu",
    physicalWeapon: WEAPON_TYPES.has(type) && (enhancedDamage?.values[0] ?? 0) > 0,
  };
}

/** How strongly a key narrows a search for this item; these rank properties, they are no price premiums. */
function searchPriority(key: string, shape: ItemShape): number {
  const name = parseStatKey(key).names[0] ?? "";
  if (name === "item_allskills") return 100;
  if (SKILL_RULE.test(name)) {
    if (shape.gloves) return name === "item_addskill_tab" ? 110 : 80;
    if (shape.amulet) return name === "item_addclassskills" ? 110 : 80;
    return shape.physicalWeapon ? 65 : 90;
  }
  switch (name) {
    case "item_fasterattackrate":
      return shape.gloves || shape.physicalWeapon ? 105 : 30;
    case "maxdamage_percent":
    case "mindamage_percent":
      return shape.physicalWeapon ? 110 : 30;
    case "item_fastermovevelocity":
      return shape.boots ? 110 : 35;
    case "item_fastercastrate":
      return shape.gloves || shape.boots || shape.physicalWeapon ? 45 : 100;
  }
  if (key === RESIST_KEY) return shape.boots ? 105 : 85;
  switch (name) {
    case "damageresist":
    case "normal_damage_reduction":
      return 80;
    case "maxhp":
      return 75;
    case "strength":
    case "dexterity":
    case "vitality":
    case "energy":
      return 60;
    case "maxmana":
      return 55;
    case "item_fastergethitrate":
      return 50;
    case "item_magicbonus":
      return 40;
    default:
      return 0;
  }
}

function optionLabel(key: string): string {
  if (key === RESIST_KEY) return RESIST_LABEL;
  return statLabel(key).replace(ROLL_PLACEHOLDER, "").replace(/\s+/g, " ").trim();
}

/** The lines of the item that may serve as filters, by search priority, the first three useful ones recommended. */
export function affixSearchOptions(item: InventoryItem): AffixSearchOption[] {
  if (!supportsAffixSearch(item)) return [];
  const rows = savedModifiers(item);
  const corruptionRolls = new Set(item.attributes.corruptionRolls ?? []);
  const options = new Map<string, AffixSearchOption>();
  for (const row of rows) {
    if (OMIT.has(row.name) || row.values.length === 0) continue;
    const key = RESIST_NAMES.has(row.name) ? RESIST_KEY : modToStatKey(row);
    if (key === null || !isPresenceKey(key)) continue;
    const value = row.values[parseStatKey(key).valueIndex];
    if (!isFiniteNumber(value)) continue;
    const corrupted = row.corrupted === true || corruptionRolls.has(row.name);
    const option = options.get(key);
    if (option) {
      option.values.push(value);
      if (corrupted && !option.label.endsWith(CORRUPTION_SUFFIX)) option.label += CORRUPTION_SUFFIX;
    } else {
      const label = optionLabel(key) + (corrupted ? CORRUPTION_SUFFIX : "");
      options.set(key, { key, label, values: [value], recommended: false });
    }
  }
  const shape = itemShape(item, rows);
  const ranked = [...options.values()].map((option) => ({ option, priority: searchPriority(option.key, shape) }));
  ranked.sort((a, b) => b.priority - a.priority || a.option.key.localeCompare(b.option.key, "en"));
  let recommended = 0;
  for (const { option, priority } of ranked) {
    if (recommended === RECOMMENDED_COUNT) break;
    if (priority > 0 && option.values.some((value) => value > 0)) {
      option.recommended = true;
      recommended += 1;
    }
  }
  return ranked.map(({ option }) => option);
}

export function defaultAffixSearch(item: InventoryItem): AffixSearch {
  const keys = affixSearchOptions(item)
    .filter((option) => option.recommended)
    .map((option) => option.key);
  return { version: 1, keys: keys.sort() };
}

/** A profile that fits the item, with its keys sorted, or the refusal of one that does not: its text, if it has one. */
export type AffixSearchCheck = { fits: true; profile: AffixSearch } | { fits: false; refusal?: string };

export function checkAffixSearch(item: InventoryItem, config: unknown = defaultAffixSearch(item)): AffixSearchCheck {
  if (!supportsAffixSearch(item)) return { fits: false, refusal: AFFIX_SEARCH_UNSUPPORTED };
  const parsed = affixSearchSchema.safeParse(config);
  if (!parsed.success) return { fits: false };
  const offered = new Set(affixSearchOptions(item).map((option) => option.key));
  if (!parsed.data.keys.every((key) => offered.has(key))) return { fits: false, refusal: AFFIX_NOT_ON_ITEM };
  return { fits: true, profile: parsed.data };
}

/** A query builder that replaces a key when it is set again, such as `URLSearchParams`. */
export interface QueryParams {
  set(name: string, value: string): void;
}

/** Writes the market's modifier filters of a profile: one `$elemMatch` per key, names and pinned skill values. */
export function addAffixSearchParams(params: QueryParams, profile: AffixSearch): void {
  profile.keys.forEach((key, position) => {
    const prefix = `item.modifiers[$all][${position}][$elemMatch]`;
    const { names, pins } = parseStatKey(key);
    if (names.length === 1) params.set(`${prefix}[name]`, names[0]!);
    else names.forEach((name, index) => params.set(`${prefix}[name][$in][${index}]`, name));
    for (const pin of pins) {
      const value = pin.values?.[0];
      if (value !== undefined) params.set(`${prefix}[values.${pin.index}]`, String(value));
    }
  });
}

/** Whether some saved line of the item carries one of the key's names and satisfies its pins. */
export function hasSearchAffix(item: InventoryItem, key: string): boolean {
  const { names, pins } = parseStatKey(key);
  return savedModifiers(item).some((row) => names.includes(row.name) && pinsMatch(row.values, pins));
}

const knownKeys = lazy((): ReadonlySet<string> => new Set(STAT_OPTIONS.map((option) => option.key)));

export function skillTreeLabel(tree: SkillTree): string {
  if (tree === undefined) return "No skill tree";
  if (tree === null) return "Unknown";
  const key = `${SKILL_TAB_KEY}{${tree}}`;
  if (!knownKeys().has(key)) return key;
  const label = statLabel(key);
  return label.startsWith(SKILL_TAB_LABEL_PREFIX) ? label.slice(SKILL_TAB_LABEL_PREFIX.length) : label;
}

/** The skill tab of a modifier list of any shape: the one skill-tab line's [tab, level]. */
export function modifierSkillerTree(modifiers: unknown): SkillTree {
  if (!Array.isArray(modifiers)) return null;
  const lines = modifiers.filter((entry) => isRecord(entry) && entry.name === SKILL_TAB_KEY) as Record<string, unknown>[];
  if (lines.length === 0) return undefined;
  if (lines.length > 1) return null;
  const values = lines[0]!.values;
  if (!Array.isArray(values) || values.length !== 2) return null;
  const [tab, level] = values as unknown[];
  if (!Number.isInteger(tab) || (tab as number) < 0 || !Number.isInteger(level) || (level as number) <= 0) return null;
  return tab as number;
}

/**
 * A magic grand charm's skill tab, which the market search and the comparison treat as categorical:
 * the saved lines and the raw record must agree.
 */
export function inventorySkillerTree(item: InventoryItem): SkillTree {
  if (!isMagicGrandCharm(item)) return undefined;
  const saved = modifierSkillerTree(item.attributes.modifiers);
  if (!Array.isArray(item.raw.modifiers)) return saved;
  const raw = modifierSkillerTree(item.raw.modifiers);
  return raw === saved ? raw : null;
}
