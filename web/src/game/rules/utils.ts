import { itemTypes, type ItemTypeBase, type ItemTypeEntry } from "../item-types/item-types";

export interface ItemTypeMatch {
  readonly type: ItemTypeEntry;
  readonly base: ItemTypeBase;
}

export interface BaseTypeInfo {
  /** The type's market value, as stored (a grouped type stays its filter text). */
  readonly type: string;
  /** The base's value, as stored (a grouped base stays its filter text). */
  readonly base: string;
  readonly label: string;
}

// The game's colour codes: "ÿc" followed by the code characters, which reach us as non-ASCII text.
const COLOUR_CODE = /ÿc[^\x00-\x7f]*/g;
const SLASH_RUN = /[/\\]+/g;
const WHITE_SPACE_RUN = /\s+/g;
/** A variant base's code is its base's code with this appended. */
const VARIANT_SUFFIX = "2";

/** Strips colour codes and slashes from a base name as the stash and the market report it. */
export function cleanItemType(type: string): string {
  return type.replace(COLOUR_CODE, "").replace(SLASH_RUN, "").replace(WHITE_SPACE_RUN, " ").trim();
}

/** The catalogue row whose label is the name (any case); a variant base loses to its plain base. */
export function findItemType(baseName: string): ItemTypeMatch | undefined {
  const wanted = baseName.toLowerCase();
  const matches: ItemTypeMatch[] = [];
  for (const type of itemTypes) {
    for (const base of type.bases) {
      if (base.label.toLowerCase() === wanted) matches.push({ type, base });
    }
  }
  const values = new Set(matches.map((match) => match.base.value));
  return matches.find((match) => !isVariant(match.base.value, values));
}

function isVariant(value: string, values: ReadonlySet<string>): boolean {
  return value.endsWith(VARIANT_SUFFIX) && values.has(value.slice(0, -VARIANT_SUFFIX.length));
}

/** Turns a base's display name into its catalogue type value, base value and label. */
export function getTypeFromBaseType(baseType: string): BaseTypeInfo | undefined {
  const match = findItemType(cleanItemType(baseType));
  if (match === undefined) return undefined;
  return { type: match.type.typeValue, base: match.base.value, label: match.base.label };
}
