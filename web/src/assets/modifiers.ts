// The game's stat table: one record per stat id, with the stat's unique name.
// A stat's positive display text is carried where the page has it.

export interface ModifierLabel {
  readonly positive?: string;
}

export interface Modifier {
  readonly id: number;
  readonly kind: "item.modifier";
  readonly key: number;
  readonly name: string;
  readonly description: { readonly label: ModifierLabel };
}

/** Stat names by id: the position in this list is the stat id. */
const STAT_NAMES: readonly string[] = [
  "strength", "energy", "dexterity", "vitality", "statpts", "newskills",
  "hitpoints", "maxhp", "mana", "maxmana", "stamina", "maxstamina",
  "level", "experience", "gold", "goldbank", "item_armor_percent", "item_maxdamage_percent",
  "item_mindamage_percent", "tohit", "toblock", "mindamage", "maxdamage", "secondary_mindamage",
  "secondary_maxdamage", "damagepercent", "manarecovery", "manarecoverybonus", "staminarecoverybonus", "lastexp",
  "nextexp", "armorclass", "armorclass_vs_missile", "armorclass_vs_hth", "normal_damage_reduction", "magic_damage_reduction",
  "damageresist", "magicresist", "maxmagicresist", "fireresist", "maxfireresist", "lightresist",
  "maxlightresist", "coldresist", "maxcoldresist", "poisonresist", "maxpoisonresist", "damageaura",
  "firemindam", "firemaxdam", "lightmindam", "lightmaxdam", "magicmindam", "magicmaxdam",
  "coldmindam", "coldmaxdam", "coldlength", "poisonmindam", "poisonmaxdam", "poisonlength",
  "lifedrainmindam", "lifedrainmaxdam", "manadrainmindam", "manadrainmaxdam", "stamdrainmindam", "stamdrainmaxdam",
  "stunlength", "velocitypercent", "attackrate", "other_animrate", "quantity", "value",
  "durability", "maxdurability", "hpregen", "item_maxdurability_percent", "item_maxhp_percent", "item_maxmana_percent",
  "item_attackertakesdamage", "item_goldbonus", "item_magicbonus", "item_knockback", "item_timeduration", "item_addclassskills",
  "unsentparam1", "item_addexperience", "item_healafterkill", "item_reducedprices", "item_doubleherbduration", "item_lightradius",
  "item_lightcolor", "item_req_percent", "item_levelreq", "item_fasterattackrate", "item_levelreqpct", "lastblockframe",
  "item_fastermovevelocity", "item_nonclassskill", "state", "item_fastergethitrate", "monster_playercount", "skill_poison_override_length",
  "item_fasterblockrate", "skill_bypass_undead", "skill_bypass_demons", "item_fastercastrate", "skill_bypass_beasts", "item_singleskill",
  "item_restinpeace", "curse_resistance", "item_poisonlengthresist", "item_normaldamage", "item_howl", "item_stupidity",
  "item_damagetomana", "item_ignoretargetac", "item_fractionaltargetac", "item_preventheal", "item_halffreezeduration", "item_tohit_percent",
  "item_damagetargetac", "item_demondamage_percent", "item_undeaddamage_percent", "item_demon_tohit", "item_undead_tohit", "item_throwable",
  "item_elemskill", "item_allskills", "item_attackertakeslightdamage", "ironmaiden_level", "lifetap_level", "thorns_percent",
  "bonearmor", "bonearmormax", "item_freeze", "item_openwounds", "item_crushingblow", "item_kickdamage",
  "item_manaafterkill", "item_healafterdemonkill", "item_extrablood", "item_deadlystrike", "item_absorbfire_percent", "item_absorbfire",
  "item_absorblight_percent", "item_absorblight", "item_absorbmagic_percent", "item_absorbmagic", "item_absorbcold_percent", "item_absorbcold",
  "item_slow", "item_aura", "item_indesctructible", "item_cannotbefrozen", "item_staminadrainpct", "item_reanimate",
  "item_pierce", "item_magicarrow", "item_explosivearrow", "item_throw_mindamage", "item_throw_maxdamage", "skill_handofathena",
  "skill_staminapercent", "skill_passive_staminapercent", "skill_concentration", "skill_enchant", "skill_pierce", "skill_conviction",
  "skill_chillingarmor", "skill_frenzy", "skill_decrepify", "skill_armor_percent", "alignment", "target0",
  "target1", "goldlost", "conversion_level", "conversion_maxhp", "unit_dooverlay", "attack_vs_montype",
  "damage_vs_montype", "fade", "armor_override_percent", "equipped_eth", "missing_hp", "uber_difficulty",
  "map_glob_boss_dropskillers", "map_glob_boss_dropcorruptedunique", "item_addskill_tab", "openwounds_stack", "curse_slots", "item_skillonequip",
  "extra_shadow", "extra_spiritwolf", "item_numsockets", "item_skillonattack", "item_skillonkill", "item_skillondeath",
  "item_skillonhit", "item_skillonlevelup", "item_skilloncast", "item_skillongethit", "item_skillonblock", "item_skilloncrit",
  "item_charged_skill", "item_skillonpierce", "desecrated", "desecrator", "progressive_mindblast", "joustreduction_zeraes",
  "item_maxdeadlystrike", "map_glob_boss_dropubermats", "map_glob_boss_droppuzzlebox", "item_mindamage_energy", "item_armor_perlevel", "item_armorpercent_perlevel",
  "item_hp_perlevel", "item_mana_perlevel", "item_maxdamage_perlevel", "item_maxdamage_percent_perlevel", "item_strength_perlevel", "item_dexterity_perlevel",
  "item_energy_perlevel", "item_vitality_perlevel", "item_tohit_perlevel", "item_tohitpercent_perlevel", "item_cold_damagemax_perlevel", "item_fire_damagemax_perlevel",
  "item_ltng_damagemax_perlevel", "item_pois_damagemax_perlevel", "item_resist_cold_perlevel", "item_resist_fire_perlevel", "item_resist_ltng_perlevel", "item_resist_pois_perlevel",
  "item_absorb_cold_perlevel", "item_absorb_fire_perlevel", "item_absorb_ltng_perlevel", "item_absorb_pois_perlevel", "item_thorns_perlevel", "item_find_gold_perlevel",
  "item_find_magic_perlevel", "item_regenstamina_perlevel", "item_stamina_perlevel", "item_damage_demon_perlevel", "item_damage_undead_perlevel", "item_tohit_demon_perlevel",
  "item_tohit_undead_perlevel", "item_crushingblow_perlevel", "item_openwounds_perlevel", "item_kick_damage_perlevel", "item_deadlystrike_perlevel", "item_find_gems_perlevel",
  "item_replenish_durability", "item_replenish_quantity", "item_extra_stack", "item_find_item", "item_crit_multiplier", "item_ds_multiplier",
  "item_crit_chance", "previous_hitpoints", "item_thrust_damage", "item_thrust_damage_percent", "item_absorb_slash", "item_absorb_crush",
  "item_absorb_thrust", "item_absorb_slash_percent", "item_absorb_crush_percent", "item_absorb_thrust_percent", "item_crushingblow_efficiency", "extra_cold_arrows",
  "item_shiny_appearance", "joustreduction_leorics", "map_glob_dropsocketed", "map_glob_dropbonus", "map_glob_dropethereal", "map_glob_bossdropstreasure",
  "treacherous", "map_mon_att", "phasing", "zon_ear_drops", "sin_ear_drops", "barb_ear_drops",
  "necro_ear_drops", "paladin_ear_drops", "sorc_ear_drops", "map_mon_dropclassitems", "item_resist_ltng_bytime", "item_resist_pois_bytime",
  "item_absorb_cold_bytime", "item_absorb_fire_bytime", "item_absorb_ltng_bytime", "item_absorb_pois_bytime", "item_find_gold_bytime", "item_find_magic_bytime",
  "item_regenstamina_bytime", "item_stamina_bytime", "item_damage_demon_bytime", "item_damage_undead_bytime", "item_tohit_demon_bytime", "item_tohit_undead_bytime",
  "item_crushingblow_bytime", "item_openwounds_bytime", "item_kick_damage_bytime", "item_deadlystrike_bytime", "item_find_gems_bytime", "item_pierce_cold",
  "item_pierce_fire", "item_pierce_ltng", "item_pierce_pois", "item_damage_vs_monster", "item_damage_percent_vs_monster", "item_tohit_vs_monster",
  "item_tohit_percent_vs_monster", "item_ac_vs_monster", "item_ac_percent_vs_monster", "firelength", "burningmin", "burningmax",
  "progressive_damage", "progressive_steal", "progressive_other", "progressive_fire", "progressive_cold", "progressive_lightning",
  "item_extra_charges", "progressive_tohit", "poison_count", "damage_framerate", "pierce_idx", "passive_fire_mastery",
  "passive_ltng_mastery", "passive_cold_mastery", "passive_pois_mastery", "passive_fire_pierce", "passive_ltng_pierce", "passive_cold_pierce",
  "passive_pois_pierce", "passive_critical_strike", "passive_dodge", "passive_avoid", "passive_evade", "passive_warmth",
  "passive_mastery_melee_th", "passive_mastery_melee_dmg", "passive_mastery_melee_crit", "passive_mastery_throw_th", "passive_mastery_throw_dmg", "passive_mastery_throw_crit",
  "passive_weaponblock", "passive_summon_resist", "modifierlist_skill", "modifierlist_level", "last_sent_hp_pct", "source_unit_type",
  "source_unit_id", "shortparam1", "questitemdifficulty", "passive_mag_mastery", "passive_mag_pierce", "item_splashonhit",
  "corrupted", "corruptor", "item_elemskill_cold", "item_elemskill_fire", "item_elemskill_lightning", "item_elemskill_poison",
  "item_elemskill_magic", "skill_cold_enchant", "max_curses", "map_defense", "map_play_magicbonus", "map_play_goldbonus",
  "map_glob_density", "map_play_addexperience", "map_glob_arealevel", "map_glob_monsterrarity", "map_mon_firemindam", "map_mon_firemaxdam",
  "map_mon_lightmindam", "map_mon_lightmaxdam", "map_mon_magicmindam", "map_mon_magicmaxdam", "map_mon_coldmindam", "map_mon_coldmaxdam",
  "map_mon_coldlength", "map_mon_poisonmindam", "map_mon_poisonmaxdam", "map_mon_poisonlength", "map_mon_passive_fire_mastery", "map_mon_passive_ltng_mastery",
  "map_mon_passive_cold_mastery", "map_mon_passive_pois_mastery", "map_mon_fasterattackrate", "map_mon_fastercastrate", "map_mon_tohit", "map_mon_ac%",
  "map_mon_absorbcold_percent", "map_mon_absorbmagic_percent", "map_mon_absorblight_percent", "map_mon_absorbfire_percent", "map_mon_normal_damage_reduction", "map_mon_velocitypercent",
  "map_mon_hpregen", "map_mon_lifedrainmindam", "map_mon_fastergethitrate", "map_mon_maxhp_percent", "map_mon_pierce", "map_mon_openwounds",
  "map_mon_crushingblow", "map_mon_curse_resistance", "map_play_ac%", "map_play_fastergethitrate", "map_play_toblock", "map_play_hpregen",
  "map_mon_passive_fire_pierce", "map_mon_passive_ltng_pierce", "map_mon_passive_cold_pierce", "map_mon_passive_pois_pierce", "map_play_maxfireresist", "map_play_maxlightresist",
  "map_play_maxcoldresist", "map_play_maxpoisonresist", "item_replenish_charges", "item_leap_speed", "item_healafterhit", "passive_phys_pierce",
  "map_mon_ed%", "map_mon_splash", "map_play_fireresist", "map_play_lightresist", "map_play_coldresist", "map_play_poisonresist",
  "map_mon_phys_as_extra_ltng", "map_mon_phys_as_extra_cold", "map_mon_phys_as_extra_fire", "map_mon_phys_as_extra_pois", "map_mon_phys_as_extra_mag", "map_glob_add_mon_doll",
  "map_glob_add_mon_succ", "map_glob_add_mon_vamp", "map_glob_add_mon_cow", "map_glob_add_mon_horde", "map_glob_add_mon_ghost", "extra_bonespears",
  "extra_revives", "immune_stat", "mon_cooldown1", "mon_cooldown2", "mon_cooldown3", "map_mon_deadlystrike",
  "map_mon_cannotbefrozen", "map_play_fasterattackrate", "map_play_fastercastrate", "map_mon_skillondeath", "map_play_maxhp_percent", "map_play_maxmana_percent",
  "map_play_damageresist", "map_play_velocitypercent", "heroic", "extra_spirits", "gustreduction", "extra_skele_war",
  "extra_skele_mage", "extra_hydra", "extra_valk", "joustreduction", "grims_extra_skele_mage", "map_play_lightradius",
  "blood_warp_life_reduction", "pierce_count", "map_glob_add_mon_souls", "map_glob_add_mon_fetish", "dclone_clout", "maxlevel_clout",
  "dev_clout", "extra_skele_archer", "extra_golem", "transform_dye", "inc_splash_radius", "item_numsockets_textonly",
  "rathma_clout", "extra_holybolts", "pvp_cd", "dragonflightreduction", "item_dmgpercent_pereth", "corpseexplosionradius",
  "mirrored", "item_dmgpercent_permissinghppercent", "lifedrain_percentcap", "inc_splash_radius_permissinghp", "eaglehorn_raven", "pvp_disable",
  "pvp_lld_cd", "map_glob_skirmish_mode", "map_mon_dropjewelry", "map_mon_dropweapons", "map_mon_droparmor", "map_mon_dropcrafting",
  "map_glob_extra_boss", "map_glob_add_mon_shriek", "map_force_event", "deep_wounds", "map_mon_dropcharms", "map_glob_dropcorrupted",
  "curse_effectiveness", "map_glob_boss_dropfacet", "map_mon_dropjewels", "es_efficiency", "map_glob_sundermonsters", "extra_grizzly",
  "no_wolves",
];

/** Positive display texts by stat id. */
const POSITIVE_LABELS: ReadonlyMap<number, string> = new Map([
  [0, "to Strength"],
  [17, "Enhanced Maximum Damage"],
  [105, "Faster Cast Rate"],
  [123, "to Attack Rating against Demons"],
  [195, "%d%% Chance to cast level %d %s on attack"],
  [360, "Corrupted"],
]);

export const modifiers: readonly Modifier[] = Object.freeze(
  STAT_NAMES.map((name, id) => {
    const positive = POSITIVE_LABELS.get(id);
    const label: ModifierLabel = positive === undefined ? {} : { positive };
    return Object.freeze({ id, kind: "item.modifier" as const, key: id, name, description: Object.freeze({ label }) });
  }),
);

/** The stat record of a stat name; market-only names and inherited object keys find nothing. */
export const modifierByName: ReadonlyMap<string, Modifier> = new Map(modifiers.map((record) => [record.name, record]));
