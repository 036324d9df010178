// The runes in rune order; the item-art generator draws one picture for each.
import RUNE_NAMES from "./runes.json";

/** Rune display name ("El Rune") to base code ("r01"): "r" and the rune's position in rune order as two digits, from r01. */
export const RUNE_NAME_TO_BASE_CODE: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(RUNE_NAMES.map((rune, position) => [`${rune} Rune`, `r${String(position + 1).padStart(2, "0")}`])),
);
