import { ANY_BASE, itemTypes } from "../item-types/item-types";

interface SiteBase {
  /** The base code, or the `$in` text of a grouped base. */
  code: string;
  label: string;
}

export interface SiteItemType {
  /** The type code, or the `$in` text of a grouped type. */
  code: string;
  label: string;
  bases: readonly SiteBase[];
}

/**
 * Where the market site's Base choice differs from the search form's catalogue in label: the site
 * offers gzvs without a label.
 */
const SITE_BASE_LABELS: ReadonlyMap<string, string> = new Map([["gzvs", ""]]);

const byLabel = <T extends { label: string }>(a: T, b: T): number => (a.label < b.label ? -1 : a.label > b.label ? 1 : 0);

function siteBases(bases: readonly { label: string; value: string }[]): SiteBase[] {
  const seen = new Set<string>();
  const result: SiteBase[] = [];
  for (const { label, value } of bases) {
    // The site lists each base once and has no "Any" row.
    if (value === ANY_BASE || seen.has(value)) continue;
    seen.add(value);
    result.push({ code: value, label: SITE_BASE_LABELS.get(value) ?? label });
  }
  return result.sort(byLabel);
}

/**
 * The market site's item types with their bases, as its trade filter offered them on 2026-10-21:
 * types by label and each type's bases by label, in character-code order, equal labels in the
 * site's order. Codes are opaque texts.
 */
export const SITE_ITEM_TYPES: readonly SiteItemType[] = Object.freeze(
  itemTypes
    .map(({ typeLabel, typeValue, bases }) => ({ code: typeValue, label: typeLabel, bases: siteBases(bases) }))
    .sort(byLabel),
);
