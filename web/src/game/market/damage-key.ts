/**
 * Physical flat damage: a listing carries it as a min-damage line and a max-damage line, and the
 * market resolves the virtual key `damage` as the pair [min, max].
 */
export const DAMAGE_KEY = "damage";

/** The names under which a listing's physical min-damage line comes. */
export const MIN_DAMAGE_NAMES: readonly string[] = ["min_damage", "mindamage", "secondary_mindamage", "item_throw_mindamage"];

/** The names under which a listing's physical max-damage line comes; the first opens the site's max-damage row. */
export const MAX_DAMAGE_NAMES: readonly string[] = ["max_damage", "maxdamage", "secondary_maxdamage", "item_throw_maxdamage"];
