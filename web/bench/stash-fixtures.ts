import type { InventorySnapshot, ItemObservation, RealmKey } from "../src/pages/orvane/lib/ledger/types";

export const benchRealm: RealmKey = { ownerId: "bench", account: "bench", seasonId: "14", ladder: true, hardcore: false };

/** A stash item shaped like a live read: a few modifiers and a raw row of a realistic size. */
export function stashItem(index: number, round = 0): ItemObservation {
  const modifiers = Array.from({ length: 6 }, (_, m) => ({ name: `stat_${(index + m) % 40}`, values: [((index * 7 + m) % 50) + 1] }));
  return {
    hash: `hash-${index}`,
    name: `Item ${index % 300}`,
    baseCode: `b${index % 90}`,
    sourceId: "zarn:shared",
    location: `Shared ${1 + (index % 9)} \u00b7 ${1 + (index % 10)},${1 + ((index + round) % 10)}`,
    quantity: 1,
    attributes: { quality: index % 3 === 0 ? "rare" : "unique", level: 80 + (index % 10), modifiers },
    raw: {
      hash: `hash-${index}`,
      name: `Item ${index % 300}`,
      base_code: `b${index % 90}`,
      quality: { name: "Unique", id: 7 },
      location: { storage: "shared stash", stash_page: 1 + (index % 9) },
      position: { column: index % 10, row: (index + round) % 10 },
      modifiers: modifiers.map((mod) => ({ ...mod, label: `+${mod.values[0]} to ${mod.name}`, priority: 10, min: 1, max: 50 })),
      requirements: { strength: 50, dexterity: 40, level: 60 },
      durability: { current: 40, maximum: 40 },
    },
  };
}

export function stashSnapshot(id: string, observedAt: number, items: ItemObservation[], realm: RealmKey = benchRealm): InventorySnapshot {
  return {
    version: 1,
    id,
    realm,
    observedAt,
    sources: [{ id: "zarn:shared", status: "fresh", observedAt }],
    items,
    currency: [],
  };
}
