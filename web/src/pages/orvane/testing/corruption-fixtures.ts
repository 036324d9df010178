/** Builders for the corruption analysis tests: items whose saved facts agree, market evidence and its listings. */
import type { Comparable, InventoryItem, MarketEvidence, PriceEstimate } from "../lib/ledger/types";
import { item } from "./ledger-fixtures";

type Attributes = InventoryItem["attributes"];

export interface CorruptibleOptions {
  readonly quality?: string;
  readonly sockets?: number;
  readonly level?: number;
  readonly modifiers?: Attributes["modifiers"];
  readonly attributes?: Partial<Attributes>;
  readonly raw?: Record<string, unknown>;
}

/**
 * A present, identified, uncorrupted item of the base with both copies of every fact in agreement, so the
 * corruption model accepts it; `attributes` and `raw` override single copies.
 */
export function corruptibleItem(baseCode: string, options: CorruptibleOptions = {}): InventoryItem {
  const sockets = options.sockets ?? 0;
  const level = options.level ?? 85;
  return item({
    baseCode,
    name: baseCode,
    attributes: {
      quality: options.quality ?? "rare",
      level,
      sockets,
      corrupted: false,
      modifiers: options.modifiers ?? [],
      ...options.attributes,
    },
    raw: {
      corrupted: false,
      desecrated: false,
      is_identified: true,
      is_runeword: false,
      socket_count: sockets,
      item_level: level,
      base_code: baseCode,
      ...options.raw,
    },
  });
}

/** The variant a listing's group key describes, with the values of a clean, unsocketed, identified item. */
interface VariantFields {
  readonly baseCode: string;
  readonly quantity?: number;
  readonly occupiedSockets?: number;
  readonly socketContents?: readonly string[];
  readonly ethereal?: boolean;
  readonly corrupted?: boolean;
  readonly desecrated?: boolean;
  readonly sockets?: number;
  readonly identified?: boolean | null;
  readonly runeword?: boolean;
  readonly corruptionRolls?: readonly string[];
  readonly skills?: readonly (readonly [string, number | null])[];
}

/** A group key in the market valuation's field order. */
function variantKey(fields: VariantFields): string {
  return JSON.stringify({
    baseCode: fields.baseCode,
    quantity: fields.quantity ?? 1,
    occupiedSockets: fields.occupiedSockets ?? 0,
    socketContents: fields.socketContents ?? [],
    ethereal: fields.ethereal ?? false,
    corrupted: fields.corrupted ?? false,
    desecrated: fields.desecrated ?? false,
    sockets: fields.sockets ?? 0,
    identified: fields.identified === undefined ? true : fields.identified,
    runeword: fields.runeword ?? false,
    corruptionRolls: fields.corruptionRolls ?? [],
    skills: fields.skills ?? [],
  });
}

export interface ComparableOptions extends Partial<Omit<Comparable, "groupKey">> {
  readonly variant?: Partial<VariantFields>;
}

/** One saved listing of the base, asking the given amount; its group key follows its variant. */
export function comparable(id: string, amount: number | undefined, options: ComparableOptions = {}): Comparable {
  const { variant, ...fields } = options;
  const baseCode = fields.baseCode ?? variant?.baseCode ?? "uap";
  const corruptionRolls = fields.corruptionRolls ?? [...(variant?.corruptionRolls ?? [])];
  const corrupted = variant?.corrupted ?? corruptionRolls.length > 0;
  return {
    id,
    url: `https://zarn.example/market/listing/${id}`,
    name: "Listing",
    quality: "rare",
    baseCode,
    priceText: amount === undefined ? "" : `${amount} ${fields.currency ?? "HR"}`,
    ...(amount === undefined ? {} : { amount, currency: fields.currency ?? "HR" }),
    createdAt: 1000,
    updatedAt: 1000,
    modifiers: [],
    matches: true,
    differences: [],
    ethereal: variant?.ethereal ?? false,
    corrupted,
    desecrated: variant?.desecrated ?? false,
    sockets: variant?.sockets ?? 0,
    corruptionRolls,
    groupKey: variantKey({ baseCode, ...variant, corrupted, corruptionRolls }),
    comparison: { eligible: true, distance: 0, tier: 0, differences: [], warnings: [] },
    ...fields,
  };
}

/** Saved market evidence over the listings, every one of them valid, none truncated. */
export function marketEvidence(listings: readonly Comparable[], overrides: Partial<MarketEvidence> = {}): MarketEvidence {
  return {
    queryUrl: "https://api.zarn.example/market/listing?type=any",
    total: listings.length,
    received: listings.length,
    valid: listings.length,
    matching: listings.filter((listing) => listing.matches).length,
    truncated: false,
    listings: [...listings],
    groups: [],
    rolls: [],
    ...overrides,
  };
}

/** A market estimate checked at the given time that carries the evidence. */
export function estimateWith(market: MarketEvidence, fetchedAt = 1_000_000): PriceEstimate {
  return {
    status: "priced",
    low: 1,
    high: 2,
    currency: "HR",
    confidence: "review",
    samples: market.listings.length,
    fetchedAt,
    source: "zarn-market-v1",
    window: "active-current-season",
    reasons: [],
    comparableUrls: market.listings.map((listing) => listing.url),
    market,
  };
}

const SHAKO_NAME = "Harlequin Crest";
export const SHAKO_SKILLS: [string, number][] = [["item_allskills", 2]];

/** A unique Shako with +2 skills and 80 life, ethereal copies false: can gain sockets, maximum 2. */
export const shako = (options: CorruptibleOptions = {}): InventoryItem => ({
  ...corruptibleItem("uap", {
    quality: "unique",
    modifiers: [
      { name: "item_allskills", values: [2] },
      { name: "maxhp", values: [80] },
    ],
    ...options,
    attributes: { ethereal: false, ...options.attributes },
    raw: { is_ethereal: false, ...options.raw },
  }),
  name: SHAKO_NAME,
});

/** A clean listing of the same Shako. */
export const shakoListing = (id: string, amount: number | undefined, options: ComparableOptions = {}): Comparable =>
  comparable(id, amount, {
    name: SHAKO_NAME,
    quality: "unique",
    baseCode: "uap",
    ...options,
    variant: { baseCode: "uap", skills: SHAKO_SKILLS, ...options.variant },
  });
export const shakoCorrupted = (id: string, amount: number, names: string[], options: ComparableOptions = {}) =>
  shakoListing(id, amount, { ...options, variant: { corruptionRolls: names, ...options.variant } });
export const shakoSocketed = (id: string, amount: number, sockets: number, options: ComparableOptions = {}) =>
  shakoCorrupted(id, amount, ["item_numsockets"], { ...options, variant: { sockets, ...options.variant } });
