/** Market pages and price requests for the valuation's tests; each call gives a fresh copy. */
import type { ItemObservation, PriceConfig, RealmKey } from "../lib/ledger/types";
import { MARKET_PRICE_SOURCE, MARKET_PRICE_WINDOW } from "../lib/ledger/types";
import { observation, sampleRealm } from "./ledger-fixtures";

/** A time inside season 14, after every listing of these fixtures was last updated. */
export const MARKET_NOW = Date.parse("2026-11-15T12:00:00.000Z");

export const marketConfig = (overrides: Partial<PriceConfig> = {}): PriceConfig => ({
  source: MARKET_PRICE_SOURCE,
  window: MARKET_PRICE_WINDOW,
  ...overrides,
});

/** An identified unique with every categorical attribute recorded, so equal listings match it exactly. */
export function uniqueObservation(overrides: Partial<ItemObservation> = {}): ItemObservation {
  return observation({
    name: "Harlequin Crest",
    baseCode: "uap",
    attributes: {
      quality: "unique",
      sockets: 0,
      ethereal: false,
      corrupted: false,
      desecration: "false",
      modifiers: [{ name: "item_allskills", values: [2] }],
    },
    raw: { is_identified: true, modifiers: [{ name: "item_allskills", values: [2], label: "+2 to All Skills", priority: 9 }] },
    ...overrides,
  });
}

/** One listing row as the market sends it for the realm of `sampleRealm`. */
export function listingRow(
  id: string,
  price: string,
  itemOverrides: Record<string, unknown> = {},
  overrides: Record<string, unknown> = {},
  realm: RealmKey = sampleRealm(),
): Record<string, unknown> {
  return {
    _id: id,
    user_id: "seller",
    type: "item",
    is_hardcore: realm.hardcore,
    is_ladder: realm.ladder,
    accepted_offer_id: null,
    price,
    created_at: "2026-11-01T10:00:00.000Z",
    updated_at: "2026-11-02T10:00:00.000Z",
    item: {
      name: "Harlequin Crest",
      base_code: "uap",
      quality: { name: "Unique" },
      modifiers: [{ name: "item_allskills", values: [2], label: "+2 to All Skills", priority: 9 }],
      is_ethereal: false,
      corrupted: false,
      desecrated: false,
      socket_count: 0,
      is_identified: true,
      ...itemOverrides,
    },
    ...overrides,
  };
}

export function marketPage(data: unknown[], total = data.length): Record<string, unknown> {
  return { total, limit: 50, skip: 0, data };
}
