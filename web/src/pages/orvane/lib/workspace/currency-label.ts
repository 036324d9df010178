import { RUNE_NAME_TO_BASE_CODE } from "@/game/market/api-mapping";

const RUNE_PREFIX = "runes.";
const GEM_PREFIX = "gems.";

/** Fixed names of the stash's currency balances; game names, not translated. */
const CURRENCY_LABELS: Readonly<Record<string, string>> = {
  wss: "Worldstone Shards",
  twss: "Tainted Worldstone Shards",
  puzzlebox: "Larzuk's Puzzleboxes",
  puzzlepiece: "Larzuk's Puzzlepieces",
  jewel_frag: "Jewel Fragments",
  rejuv: "Rejuvenation Potions",
  full_rejuv: "Full Rejuvenation Potions",
  gold: "Gold",
};

const RUNE_NAMES: ReadonlyMap<string, string> = new Map(Object.entries(RUNE_NAME_TO_BASE_CODE).map(([name, code]) => [code, name]));

/** The name of a currency balance's code: a rune's name, a fixed label, or the code made readable. */
export function currencyLabel(code: string): string {
  if (code.startsWith(RUNE_PREFIX)) return RUNE_NAMES.get(code.slice(RUNE_PREFIX.length)) ?? code;
  const fixed = CURRENCY_LABELS[code];
  if (fixed !== undefined) return fixed;
  const spaced = (code.startsWith(GEM_PREFIX) ? code.slice(GEM_PREFIX.length) : code).replace(/[._]/g, " ");
  return spaced.replace(/(^|[^A-Za-z0-9_])([a-z])/g, (_match, before: string, letter: string) => before + letter.toUpperCase());
}
