import { z } from "zod";
import { BUILD_SETTINGS } from "../../../build-settings";
import { getCurrentSeason } from "../../../lib/seasons";
import { TEXT_MAX } from "./schema";
import type { InventoryItem, RealmKey } from "./types";
import { MARKET_WINDOW_LADDER, MARKET_WINDOW_NON_LADDER } from "./types";

export { MARKET_PRICE_SOURCE, MARKET_WINDOW_LADDER as MARKET_PRICE_WINDOW } from "./types";

/** The search's "$limit", and the number of page rows that are read. */
export const PAGE_SIZE = 50;
/** A page's `data` is checked element by element only this far. */
export const PAGE_DATA_MAX = 10_000;
export const ROW_MODIFIERS_MAX = 200;
export const MODIFIER_VALUES_MAX = 10;
export const ROW_SOCKETED_MAX = 20;
export const ROW_SOCKETS_MAX = 20;
export const ROW_CORRUPTIONS_MAX = 100;
export const LABEL_MAX = 1000;
export const PRICE_NOTE_MAX = 2000;

export const CURRENT_SEASON_ONLY = "Only current-season market checks are available";
export const NON_LADDER_REALM_ONLY = "Non-ladder prices require the non-ladder realm";
export const NON_LADDER_SEASON_ID = "non-ladder";

// The page envelope and the listing row, in the members a price check reads; every other member is dropped.

const text = z.string().min(1).max(TEXT_MAX);
const nonNegativeInt = z.number().int().nonnegative();

export const pageSchema = z.object({
  total: nonNegativeInt,
  limit: nonNegativeInt,
  skip: z.literal(0),
  data: z.array(z.unknown()).max(PAGE_DATA_MAX),
});

export const modifierSchema = z.object({
  name: text,
  values: z.array(z.number()).max(MODIFIER_VALUES_MAX),
  label: z.string().max(LABEL_MAX).default(""),
  priority: z.number().default(0),
  corrupted: z.boolean().optional(),
  min: z.number().optional(),
  max: z.number().optional(),
});

const modifiers = z.array(modifierSchema).max(ROW_MODIFIERS_MAX);
const socketCount = z.number().int().min(0).max(ROW_SOCKETS_MAX);

/** An item level outside 1..99 is read as unknown rather than refusing the row. */
const itemLevel = z.unknown().transform((value) =>
  typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 99 ? value : undefined,
);

export const itemRowSchema = z
  .object({
    name: text,
    base_code: text,
    quality: z.object({ name: text }),
    item_level: itemLevel.optional(),
    base: z.object({ name: text.optional() }).optional(),
    modifiers,
    is_ethereal: z.boolean(),
    corrupted: z.boolean(),
    desecrated: z.boolean(),
    socket_count: socketCount,
    socketed_count: socketCount.optional(),
    is_runeword: z.boolean().optional(),
    is_identified: z.boolean().optional(),
    corruptions: z.union([z.array(text).max(ROW_CORRUPTIONS_MAX), text, z.null()]).optional(),
    socketed: z
      .array(z.object({ name: text.optional(), base_code: text.optional(), modifiers }))
      .max(ROW_SOCKETED_MAX)
      .optional(),
  })
  // An unreadable item level leaves no member behind.
  .transform((item) => {
    if (item.item_level === undefined) delete item.item_level;
    return item;
  });

export const listingSchema = z.object({
  _id: text,
  type: z.literal("item"),
  is_hardcore: z.boolean(),
  is_ladder: z.boolean(),
  accepted_offer_id: z.string().nullable().optional(),
  price: z.string().max(PRICE_NOTE_MAX),
  hr_price: z.number().nonnegative().optional(),
  created_at: text,
  updated_at: text,
  item: itemRowSchema,
});

export type MarketPage = z.output<typeof pageSchema>;
export type Listing = z.output<typeof listingSchema>;
export type ListingItemRow = z.output<typeof itemRowSchema>;

/** A row that passed the acceptance, with its parsed times. */
export interface AcceptedRow {
  row: Listing;
  createdAt: number;
  updatedAt: number;
}

/** Quality and names are compared trimmed and lower-cased as in en-US. */
export function normalizeText(value: string): string {
  return value.trim().toLocaleLowerCase("en-US");
}

const NAMED_QUALITIES = new Set(["unique", "set", "runeword"]);

/**
 * Uniques, sets and runewords are searched and matched by name. The quality is read normalised, so a
 * stored " unique" is not searched by its base and compared against every unique of that base.
 */
export function isNamedItem(item: Pick<InventoryItem, "attributes" | "raw">): boolean {
  return NAMED_QUALITIES.has(normalizeText(item.attributes.quality)) || item.raw.is_runeword === true;
}

export function marketWindow(realm: RealmKey): string {
  return realm.ladder ? MARKET_WINDOW_LADDER : MARKET_WINDOW_NON_LADDER;
}

const withoutSeasonMark = (id: string) => (id.startsWith("s") ? id.slice(1) : id);

/** The earliest creation time a ladder search admits; none for a non-ladder realm. Reads the clock. */
export function seasonStart(realm: RealmKey): number | undefined {
  if (!realm.ladder) {
    if (realm.seasonId !== NON_LADDER_SEASON_ID) throw new Error(NON_LADDER_REALM_ONLY);
    return undefined;
  }
  const season = getCurrentSeason();
  if (season === undefined || withoutSeasonMark(realm.seasonId) !== withoutSeasonMark(season.id)) {
    throw new Error(CURRENT_SEASON_ONLY);
  }
  return Date.parse(`${season.startDate}T00:00:00.000Z`);
}

/** The listing's page on Zarn's site. */
export function marketListingUrl(id: string): string {
  return `https://${BUILD_SETTINGS.siteDomain}/market/listing/${encodeURIComponent(id)}`;
}

// Reading a page.

/**
 * The rows of a page that may stand beside the own item, in page order: only the first `PAGE_SIZE`
 * elements are looked at, and a row that fails any check is dropped without a trace.
 */
export function acceptRows(
  data: readonly unknown[],
  own: InventoryItem,
  realm: RealmKey,
  fetchedAt: number,
  bound: number | undefined,
): AcceptedRow[] {
  const accepted: AcceptedRow[] = [];
  const ids = new Set<string>();
  const quality = normalizeText(own.attributes.quality);
  const named = isNamedItem(own);
  const name = normalizeText(own.name);
  for (const element of data.slice(0, PAGE_SIZE)) {
    const parsed = listingSchema.safeParse(element);
    if (!parsed.success) continue;
    const row = parsed.data;
    const createdAt = Date.parse(row.created_at);
    const updatedAt = Date.parse(row.updated_at);
    const dropped =
      ids.has(row._id) ||
      (typeof row.accepted_offer_id === "string" && row.accepted_offer_id !== "") ||
      row.is_hardcore !== realm.hardcore ||
      row.is_ladder !== realm.ladder ||
      Number.isNaN(createdAt) ||
      Number.isNaN(updatedAt) ||
      createdAt < 0 ||
      updatedAt < createdAt ||
      updatedAt > fetchedAt ||
      (bound !== undefined && createdAt < bound) ||
      normalizeText(row.item.quality.name) !== quality ||
      (named ? normalizeText(row.item.name) !== name : row.item.base_code !== own.baseCode);
    if (dropped) continue;
    ids.add(row._id);
    accepted.push({ row, createdAt, updatedAt });
  }
  return accepted;
}

const QUANTITY_MODIFIER = "quantity";

/** The listing seen as a copy of the own item; it is compared, never saved. */
export function asInventoryItem(row: Listing, own: InventoryItem): InventoryItem {
  const { item } = row;
  const quantity = item.modifiers.find((modifier) => modifier.name === QUANTITY_MODIFIER)?.values[0];
  const corruptions = item.corruptions;
  const attributes: InventoryItem["attributes"] = {
    quality: normalizeText(item.quality.name),
    sockets: item.socket_count,
    ethereal: item.is_ethereal,
    corrupted: item.corrupted,
    desecration: String(item.desecrated),
    corruptionRolls: Array.isArray(corruptions) ? [...corruptions] : typeof corruptions === "string" ? [corruptions] : [],
    modifiers: item.modifiers.map((modifier) => ({ name: modifier.name, values: [...modifier.values] })),
  };
  if (item.item_level !== undefined) attributes.level = item.item_level;
  if (item.socketed_count !== undefined) attributes.occupiedSockets = item.socketed_count;
  return {
    ...own,
    id: row._id,
    name: item.name,
    baseCode: item.base_code,
    quantity: quantity ?? 1,
    raw: item,
    attributes,
  };
}

// Comparable identity.

/** What the identity reads of an analysed roll. */
export interface VariantRoll {
  key: string;
  value: number | null;
  important: boolean;
  uncertain: boolean;
}

export interface Variant {
  baseCode: string;
  quantity: number;
  occupiedSockets: number;
  socketContents: string[];
  ethereal: boolean;
  corrupted: boolean;
  desecrated: boolean;
  sockets: number;
  identified: boolean | null;
  runeword: boolean;
  corruptionRolls: string[];
  skills: [string, number | null][];
  /** The twelve members above as compact JSON, in that order: a stored format. */
  key: string;
  uncertain: boolean;
}

const defaultCollator = new Intl.Collator();

const record = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

/** One socketed child as [name, base code, its modifiers' [name, values] texts sorted]. */
function socketedText(child: unknown): string {
  const { name, base_code: baseCode, modifiers: childModifiers } = record(child);
  const lines = Array.isArray(childModifiers)
    ? childModifiers.map((modifier) => JSON.stringify([record(modifier).name, record(modifier).values])).sort()
    : [];
  return JSON.stringify([typeof name === "string" ? name : null, typeof baseCode === "string" ? baseCode : null, lines]);
}

export function variant(item: InventoryItem, rolls: readonly VariantRoll[]): Variant {
  const { attributes, raw } = item;
  const important = rolls.filter((roll) => roll.important);
  const socketContents = Array.isArray(raw.socketed)
    ? raw.socketed.map(socketedText).sort()
    : [...(attributes.socketContents ?? [])].sort();
  const identity = {
    baseCode: item.baseCode,
    quantity: item.quantity,
    occupiedSockets: attributes.occupiedSockets ?? 0,
    socketContents,
    ethereal: attributes.ethereal ?? false,
    corrupted: attributes.corrupted ?? false,
    desecrated: attributes.desecration === "true",
    sockets: attributes.sockets ?? 0,
    identified: typeof raw.is_identified === "boolean" ? raw.is_identified : null,
    runeword: raw.is_runeword === true,
    corruptionRolls: [...(attributes.corruptionRolls ?? [])].sort(),
    skills: important
      .map((roll): [string, number | null] => [roll.key, roll.value])
      .sort((a, b) => defaultCollator.compare(a[0], b[0])),
  };
  const uncertain =
    important.some((roll) => roll.uncertain || roll.value === null) || identity.occupiedSockets > socketContents.length;
  return { ...identity, key: JSON.stringify(identity), uncertain };
}

/** Plain-text differences of a listing from the own item; none means the listing matches. */
export function differences(own: Variant, other: Variant): string[] {
  const texts: string[] = [];
  const json = JSON.stringify;
  if (own.baseCode !== other.baseCode) texts.push(`Different base (${other.baseCode})`);
  if (own.quantity !== other.quantity) texts.push(`Different quantity (${other.quantity})`);
  if (own.occupiedSockets !== other.occupiedSockets || json(own.socketContents) !== json(other.socketContents)) {
    texts.push("Different socket contents");
  }
  if (own.ethereal !== other.ethereal) texts.push("Different ethereal state");
  if (own.corrupted !== other.corrupted) texts.push("Different corruption state");
  if (own.desecrated !== other.desecrated) texts.push("Different desecration state");
  if (own.sockets !== other.sockets) texts.push(`Different sockets (${other.sockets})`);
  if (own.identified !== other.identified) texts.push("Different identification state");
  if (own.runeword !== other.runeword) texts.push("Different runeword state");
  if (json(own.corruptionRolls) !== json(other.corruptionRolls)) texts.push("Different corruption rolls");
  if (json(own.skills) !== json(other.skills)) texts.push("Different skill rolls");
  if (own.uncertain || other.uncertain) texts.push("Natural skill rolls could not be verified");
  return texts;
}

// Asks.

export interface Ask {
  amount: number;
  currency: "HR" | "WSS";
}

const ASK_NOTE = /^\s*(\d+(?:\.\d+)?|\.\d+)\s*(hrs?|wss)\s*$/i;
const NAMES_WSS = /\bwss\b/i;

/** The ask of a listing: a plain "<number> hr|hrs|wss" note, else the seller's HR field unless the note names WSS. */
export function parseAsk(note: string, hrPrice?: number): Ask | undefined {
  const match = ASK_NOTE.exec(note);
  if (match) {
    const amount = Number(match[1]);
    if (Number.isFinite(amount) && amount > 0) {
      return { amount, currency: match[2]!.toLowerCase() === "wss" ? "WSS" : "HR" };
    }
  }
  if (!NAMES_WSS.test(note) && hrPrice !== undefined && hrPrice > 0) return { amount: hrPrice, currency: "HR" };
  return undefined;
}
