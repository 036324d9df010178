import { cubeCorruptions } from "../tables/cube-corruptions";

/** Property code → the names the market records in an item's corruption list for it. */
export const CORRUPTION_NAMES_BY_STAT: ReadonlyMap<string, readonly string[]> = new Map<string, readonly string[]>([
  ["sock", ["item_numsockets"]],
  ["dmg%", ["dmg%", "maxdamage_percent"]],
  ["dmg-min", ["dmg-min"]],
  ["dmg-max", ["dmg-max"]],
  ["att", ["tohit"]],
  ["att-demon", ["item_demon_tohit"]],
  ["att-undead", ["item_undead_tohit"]],
  ["dmg-demon", ["item_demondamage_percent"]],
  ["dmg-undead", ["item_undeaddamage_percent"]],
  ["heal-hit", ["item_healafterhit"]],
  ["heal-kill", ["item_healafterkill"]],
  ["mana-kill", ["item_manaafterkill"]],
  ["ease", ["item_req_percent"]],
  ["mag%", ["item_magicbonus"]],
  ["gold%", ["item_goldbonus"]],
  ["cast1", ["item_fastercastrate"]],
  ["cast2", ["item_fastercastrate"]],
  ["swing1", ["item_fasterattackrate"]],
  ["swing2", ["item_fasterattackrate"]],
  ["balance1", ["item_fastergethitrate"]],
  ["balance2", ["item_fastergethitrate"]],
  ["block", ["toblock"]],
  ["block1", ["item_fasterblockrate"]],
  ["block2", ["item_fasterblockrate"]],
  ["move1", ["item_fastermovevelocity"]],
  ["pierce-fire", ["passive_fire_pierce"]],
  ["pierce-ltng", ["passive_ltng_pierce"]],
  ["pierce-cold", ["passive_cold_pierce"]],
  ["pierce-pois", ["passive_pois_pierce"]],
  ["extra-fire", ["passive_fire_mastery"]],
  ["extra-cold", ["passive_cold_mastery"]],
  ["extra-ltng", ["passive_ltng_mastery"]],
  ["extra-pois", ["passive_pois_mastery"]],
  ["lifesteal", ["lifedrainmindam"]],
  ["manasteal", ["manadrainmindam"]],
  ["deadly", ["item_deadlystrike"]],
  ["crush", ["item_crushingblow"]],
  ["pierce", ["item_pierce"]],
  ["ignore-ac", ["item_ignoretargetac"]],
  ["reduce-ac", ["item_fractionaltargetac"]],
  ["dmg-ac", ["item_damagetargetac"]],
  ["allskills", ["item_allskills"]],
  ["str", ["strength"]],
  ["dex", ["dexterity"]],
  ["vit", ["vitality"]],
  ["enr", ["energy"]],
  ["all-stats", ["strength", "dexterity", "vitality", "energy"]],
  ["hp", ["maxhp"]],
  ["hp%", ["item_maxhp_percent"]],
  ["mana", ["maxmana"]],
  ["regen", ["hpregen"]],
  ["regen-mana", ["manarecoverybonus"]],
  ["ac%", ["item_armor_percent"]],
  ["res-fire", ["fireresist"]],
  ["res-cold", ["coldresist"]],
  ["res-ltng", ["lightresist"]],
  ["res-pois", ["poisonresist"]],
  ["res-all", ["all_resist", "fireresist", "coldresist", "lightresist", "poisonresist"]],
  ["res-fire-max", ["maxfireresist"]],
  ["res-cold-max", ["maxcoldresist"]],
  ["res-ltng-max", ["maxlightresist"]],
  ["res-pois-max", ["maxpoisonresist"]],
  ["res-all-max", ["maxfireresist", "maxcoldresist", "maxlightresist", "maxpoisonresist"]],
  ["red-dmg", ["normal_damage_reduction"]],
  ["red-dmg%", ["damageresist"]],
  ["red-mag", ["magic_damage_reduction"]],
  ["curse-res", ["curse_resistance"]],
  ["curse-effectiveness", ["curse_effectiveness"]],
  ["thorns/lvl", ["item_thorns_perlevel"]],
  ["nofreeze", ["item_cannotbefrozen"]],
  ["indestruct", ["indestruct"]],
  ["light", ["item_lightradius"]],
  ["addxp", ["item_addexperience"]],
  ["dye", ["transform_dye"]],
]);

/** The market's corruption names of the cube corruption with this roll value, sorted; null when unknown or unmapped. */
export function corruptionNamesForRoll(roll: number): string[] | null {
  const row = cubeCorruptions.find((corruption) => corruption.key === roll);
  if (row === undefined) return null;
  const names = new Set<string>();
  for (const { stat } of row.stats) {
    const mapped = CORRUPTION_NAMES_BY_STAT.get(stat);
    if (mapped === undefined) return null;
    for (const name of mapped) names.add(name);
  }
  return [...names].sort();
}
