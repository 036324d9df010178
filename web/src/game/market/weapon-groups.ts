/** A weapon group of the market's type choice; its code is the page's own and never sent anywhere. */
export interface WeaponGroup {
  id: string;
  code: string;
  /** Raw item type codes, as an item's `base.type_code` holds them. */
  types: readonly string[];
}

const WEAPON_GROUP_CODE_PREFIX = "weapons:";

const weaponGroup = (id: string, types: readonly string[]): WeaponGroup => ({
  id,
  code: `${WEAPON_GROUP_CODE_PREFIX}${id}`,
  types,
});

/** Every weapon type in the site's type-list order; the fist weapons stand here one by one. */
export const WEAPON_TYPES: readonly string[] = [
  "2hcs",
  "abow",
  "ajav",
  "aspe",
  "axe",
  "bow",
  "club",
  "xbow",
  "knif",
  "h2h",
  "h2h2",
  "hamm",
  "jave",
  "mace",
  "pole",
  "scep",
  "sc9",
  "orb",
  "spea",
  "staf",
  "swor",
  "taxe",
  "tkni",
  "wand",
];

export const WEAPON_GROUPS: readonly WeaponGroup[] = [weaponGroup("weapons", WEAPON_TYPES)];
