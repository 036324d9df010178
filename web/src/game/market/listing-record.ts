import type { Modifier } from "./GetMarketListingsResponse";

/**
 * The reading rules of the listing record's loosely typed fields. Each reader takes what it needs
 * and reads a malformed value as absent.
 */

/** The corruption roll's names: a list's texts, a single text as one name, anything else none. */
export function corruptionNames(corruptions: unknown): string[] {
  if (typeof corruptions === "string") return [corruptions];
  if (Array.isArray(corruptions)) return corruptions.filter((name): name is string => typeof name === "string");
  return [];
}

/** The item's base code; a stash row without `base_code` carries it as `base.id`. */
export function itemBaseCode(item: { base_code?: unknown; base?: unknown }): string | undefined {
  if (typeof item.base_code === "string") return item.base_code;
  const id: unknown = typeof item.base === "object" && item.base !== null ? (item.base as { id?: unknown }).id : undefined;
  return typeof id === "string" ? id : undefined;
}

/** A listing is open until an offer has been accepted; any other value cannot prove it open. */
export function isOpenListing(row: { accepted_offer_id?: unknown }): boolean {
  const offer = row.accepted_offer_id;
  return offer === undefined || offer === null || offer === "";
}

export interface ModifierRange {
  min: number;
  max: number;
}

/** The line's own roll range, from the smaller end to the larger; none unless both ends are numbers. */
export function modifierRange(line: Pick<Modifier, "min" | "max">): ModifierRange | null {
  const { min, max } = line;
  if (typeof min !== "number" || typeof max !== "number" || !Number.isFinite(min) || !Number.isFinite(max)) return null;
  return { min: Math.min(min, max), max: Math.max(min, max) };
}
