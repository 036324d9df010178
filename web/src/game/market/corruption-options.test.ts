import { describe, expect, it } from "vitest";
import { CORRUPTION_KEYS, CORRUPTION_OPTIONS, corruptionOption } from "./corruption-options";

/** Every known corruption name with its label, in option order. */
const LABELS: readonly (readonly [string, string])[] = [
  ["item_numsockets", "Sockets"],
  ["maxdamage_percent", "Enhanced Damage"],
  ["item_fastercastrate", "Faster Cast Rate"],
  ["item_allskills", "to All Skills"],
  ["all_resist", "All Resistances"],
  ["fireresist", "Fire Resist"],
  ["coldresist", "Cold Resist"],
  ["lightresist", "Lightning Resist"],
  ["poisonresist", "Poison Resist"],
  ["maxfireresist", "to Maximum Fire Resist"],
  ["maxcoldresist", "to Maximum Cold Resist"],
  ["maxlightresist", "to Maximum Lightning Resist"],
  ["maxpoisonresist", "to Maximum Poison Resist"],
  ["item_fasterattackrate", "Increased Attack Speed"],
  ["item_fastergethitrate", "Faster Hit Recovery"],
  ["item_fastermovevelocity", "Faster Run/Walk"],
  ["item_magicbonus", "Better Chance of Getting Magic Items"],
  ["item_goldbonus", "Extra Gold from Monsters"],
  ["item_deadlystrike", "Chance of Deadly Strike"],
  ["item_crushingblow", "Chance of Crushing Blow"],
  ["item_manaafterkill", "to Mana after each Kill"],
  ["item_healafterkill", "Life after each Kill"],
  ["item_healafterhit", "Life after each Hit"],
  ["lifedrainmindam", "Life stolen per hit"],
  ["manadrainmindam", "Mana stolen per hit"],
  ["tohit", "to Attack Rating"],
  ["strength", "to Strength"],
  ["dexterity", "to Dexterity"],
  ["vitality", "to Vitality"],
  ["energy", "to Energy"],
  ["maxhp", "to Life"],
  ["item_maxhp_percent", "Increase Maximum Life"],
  ["item_armor_percent", "Enhanced Defense"],
  ["damageresist", "Physical Damage Taken Reduced by"],
  ["normal_damage_reduction", "Physical Damage Taken Reduced by"],
  ["magic_damage_reduction", "Magic Damage Taken Reduced by"],
  ["toblock", "Increased Chance of Blocking"],
  ["item_fasterblockrate", "Faster Block Rate"],
  ["item_cannotbefrozen", "Cannot Be Frozen"],
  ["item_pierce", "Chance to Pierce"],
  ["item_ignoretargetac", "Ignore Target's Defense"],
  ["passive_fire_pierce", "to Enemy Fire Resistance"],
  ["passive_cold_pierce", "to Enemy Cold Resistance"],
  ["passive_ltng_pierce", "to Enemy Lightning Resistance"],
  ["passive_pois_pierce", "to Enemy Poison Resistance"],
  ["hpregen", "Replenish Life"],
  ["manarecoverybonus", "Regenerate Mana"],
  ["curse_resistance", "Reduced Curse Duration"],
  ["item_req_percent", "Requirements"],
  ["item_lightradius", "to Light Radius"],
  ["dmg-max", "to Maximum Damage"],
  ["curse_effectiveness", "Curse Resistance"],
  ["item_thorns_perlevel", "Attacker Takes Damage of (Based on Character Level)"],
  ["passive_fire_mastery", "to Fire Skill Damage"],
  ["passive_cold_mastery", "to Cold Skill Damage"],
  ["passive_ltng_mastery", "to Lightning Skill Damage"],
  ["passive_pois_mastery", "to Poison Skill Damage"],
  ["item_demon_tohit", "to Attack Rating against Demons"],
  ["item_demondamage_percent", "Damage to Demons"],
  ["item_undead_tohit", "to Attack Rating against Undead"],
  ["item_undeaddamage_percent", "Damage to Undead"],
  ["item_fractionaltargetac", "Target Defense"],
  ["item_damagetargetac", "to Monster Defense Per Hit"],
  ["maxmana", "to Mana"],
  ["item_addexperience", "to Experience Gained"],
  ["transform_dye", "Dye"],
  ["indestruct", "Indestructible"],
];

describe("CORRUPTION_OPTIONS", () => {
  it("holds the 65 common names, then the dye and indestructible markers, with their labels", () => {
    expect(CORRUPTION_KEYS).toHaveLength(65);
    expect([...CORRUPTION_OPTIONS.values()].map((option) => [option.value, option.label])).toEqual(LABELS);
  });
});

describe("corruptionOption", () => {
  it.each([
    ["dmg%", "dmg%"],
    ["dmg-max", "to Maximum Damage"],
    ["item_numsockets", "Sockets"],
    ["maxdamage_percent", "Enhanced Damage"],
    ["item_demon_tohit", "to Attack Rating against Demons"],
    ["passive_fire_pierce", "to Enemy Fire Resistance"],
    ["damageresist", "Physical Damage Taken Reduced by"],
    ["normal_damage_reduction", "Physical Damage Taken Reduced by"],
    ["some_new_stat", "some_new_stat"],
    ["", ""],
  ])("labels %s", (name, label) => {
    expect(corruptionOption(name)).toEqual({ value: name, label });
  });
});
