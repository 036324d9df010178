import { modifierByName } from "../tables/modifiers";
import { statLabel } from "./stat-options";
import { lazyMap } from "../../lib/lazy";

export interface CorruptionOption {
  /** A corruption name as the market records it in an item's `corruptions`. */
  value: string;
  label: string;
}

/** The names seen in the corruptions of listed items, the most common first. */
export const CORRUPTION_KEYS: readonly string[] = [
  "item_numsockets",
  "maxdamage_percent",
  "item_fastercastrate",
  "item_allskills",
  "all_resist",
  "fireresist",
  "coldresist",
  "lightresist",
  "poisonresist",
  "maxfireresist",
  "maxcoldresist",
  "maxlightresist",
  "maxpoisonresist",
  "item_fasterattackrate",
  "item_fastergethitrate",
  "item_fastermovevelocity",
  "item_magicbonus",
  "item_goldbonus",
  "item_deadlystrike",
  "item_crushingblow",
  "item_manaafterkill",
  "item_healafterkill",
  "item_healafterhit",
  "lifedrainmindam",
  "manadrainmindam",
  "tohit",
  "strength",
  "dexterity",
  "vitality",
  "energy",
  "maxhp",
  "item_maxhp_percent",
  "item_armor_percent",
  "damageresist",
  "normal_damage_reduction",
  "magic_damage_reduction",
  "toblock",
  "item_fasterblockrate",
  "item_cannotbefrozen",
  "item_pierce",
  "item_ignoretargetac",
  "passive_fire_pierce",
  "passive_cold_pierce",
  "passive_ltng_pierce",
  "passive_pois_pierce",
  "hpregen",
  "manarecoverybonus",
  "curse_resistance",
  "item_req_percent",
  "item_lightradius",
  "dmg-max",
  "curse_effectiveness",
  "item_thorns_perlevel",
  "passive_fire_mastery",
  "passive_cold_mastery",
  "passive_ltng_mastery",
  "passive_pois_mastery",
  "item_demon_tohit",
  "item_demondamage_percent",
  "item_undead_tohit",
  "item_undeaddamage_percent",
  "item_fractionaltargetac",
  "item_damagetargetac",
  "maxmana",
  "item_addexperience",
];

/** Corruption names recorded besides the common ones. */
const FURTHER_CORRUPTION_NAMES: readonly string[] = ["transform_dye", "indestruct"];

/** Marker names that are no property of their own. */
const CORRUPTION_LABELS: ReadonlyMap<string, string> = new Map([
  ["item_numsockets", "Sockets"],
  ["transform_dye", "Dye"],
  ["indestruct", "Indestructible"],
]);

/** Corruption names whose property key is not the name itself. */
const CORRUPTION_PROPERTY: ReadonlyMap<string, string> = new Map([["dmg-max", "max_damage|maxdamage|secondary_maxdamage|item_throw_maxdamage"]]);

/** A roll placeholder with a sign right before it and a percent sign after it. */
const ROLL_PLACEHOLDER = /[+-]?\{X\}(\s*%)?/g;

function corruptionLabel(name: string): string {
  const fixed = CORRUPTION_LABELS.get(name);
  if (fixed !== undefined) return fixed;
  const key = CORRUPTION_PROPERTY.get(name) ?? name;
  const template = statLabel(key);
  const text = template !== key ? template : (modifierByName.get(key)?.description.label.positive ?? key);
  return text.replace(ROLL_PLACEHOLDER, "").replace(/\s+/g, " ").trim();
}

export const CORRUPTION_OPTIONS: ReadonlyMap<string, CorruptionOption> = lazyMap(
  () => new Map([...CORRUPTION_KEYS, ...FURTHER_CORRUPTION_NAMES].map((value) => [value, { value, label: corruptionLabel(value) }])),
);

/** The option of a known corruption name; any other name is its own label. */
export function corruptionOption(name: string): CorruptionOption {
  return CORRUPTION_OPTIONS.get(name) ?? { value: name, label: name };
}
