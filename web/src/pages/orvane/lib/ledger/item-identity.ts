import type { ItemObservation } from "./types";

/** Stored inside listing attempts and compared later, so the tag and the layout must never change. */
const FINGERPRINT_TAG = 4;
/** Begins the id that reconciliation gives a new item until the commit gives it a random UUID. */
export const PROVISIONAL_ID_PREFIX = "new:";

const QUANTITY_MODIFIER = "quantity";

export type Observed = Pick<ItemObservation, "baseCode" | "name" | "attributes" | "raw">;

function rawField(raw: Record<string, unknown>, key: string): unknown {
  return Object.hasOwn(raw, key) ? raw[key] : null;
}

/** The location-independent identity text of an item: modifier order does not matter, socket order does. */
export function fingerprint(item: Observed): string {
  const a = item.attributes;
  return JSON.stringify([
    FINGERPRINT_TAG,
    item.baseCode,
    item.name,
    a.quality,
    a.level ?? null,
    a.sockets ?? 0,
    a.occupiedSockets ?? null,
    a.corruptionRolls ? [...a.corruptionRolls].sort() : null,
    a.ethereal ?? false,
    a.corrupted ?? false,
    a.desecration ?? null,
    rawField(item.raw, "is_identified"),
    rawField(item.raw, "is_runeword"),
    a.socketContents ?? [],
    a.modifiers
      .filter((modifier) => modifier.name !== QUANTITY_MODIFIER)
      .map((modifier) => JSON.stringify([modifier.name, modifier.values]))
      .sort(),
  ]);
}

export function itemFamily(item: Pick<ItemObservation, "baseCode" | "name" | "attributes">): string {
  return JSON.stringify([item.baseCode, item.name, item.attributes.quality]);
}
