/** The runes in rune order; a rune's base code is "r" and its position as two digits, from r01. */
const RUNE_NAMES: readonly string[] = [
  "El", "Eld", "Tir", "Nef", "Eth", "Ith", "Tal", "Ral", "Ort", "Thul", "Amn",
  "Sol", "Shael", "Dol", "Hel", "Io", "Lum", "Ko", "Fal", "Lem", "Pul", "Um",
  "Mal", "Ist", "Gul", "Vex", "Ohm", "Lo", "Sur", "Ber", "Jah", "Cham", "Zod",
];

/** Rune display name ("El Rune") to base code ("r01"). */
export const RUNE_NAME_TO_BASE_CODE: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(
    RUNE_NAMES.map((rune, position) => [`${rune} Rune`, `r${String(position + 1).padStart(2, "0")}`]),
  ),
);
