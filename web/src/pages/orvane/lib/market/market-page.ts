// The page envelope and the listing row, in the members a price check reads; every other member is dropped.
import { z } from "zod";
import { boundedText } from "../ledger/records/bounded-text";
import { TEXT_MAX } from "../ledger/records/schema";
import type { InventoryItem, RealmKey, Writable } from "../ledger/types";
import { isNamedItem, normalizeText, PAGE_SIZE } from "./market-prices";

/** Most elements a page's `data` may hold; only the first `PAGE_SIZE` of them are read as rows. */
const PAGE_DATA_MAX = 10_000;
const ROW_MODIFIERS_MAX = 200;
const MODIFIER_VALUES_MAX = 10;
const ROW_SOCKETED_MAX = 20;
const ROW_SOCKETS_MAX = 20;
const ROW_CORRUPTIONS_MAX = 100;
const LABEL_MAX = 1000;
const PRICE_NOTE_MAX = 2000;

const text = boundedText(1, TEXT_MAX);
const nonNegativeInt = z.number().int().nonnegative();

export const pageSchema = z.object({
  total: nonNegativeInt,
  limit: nonNegativeInt,
  skip: z.literal(0),
  data: z.array(z.unknown()).max(PAGE_DATA_MAX),
});

/** @public */
export const modifierSchema = z.object({
  name: text,
  values: z.array(z.number()).max(MODIFIER_VALUES_MAX),
  label: boundedText(0, LABEL_MAX).default(""),
  priority: z.number().default(0),
  corrupted: z.boolean().optional(),
  min: z.number().optional(),
  max: z.number().optional(),
});

const modifiers = z.array(modifierSchema).max(ROW_MODIFIERS_MAX);
const socketCount = z.number().int().min(0).max(ROW_SOCKETS_MAX);

/** An item level outside 1..99 is read as unknown rather than refusing the row. */
const itemLevel = z.unknown().transform((value) => (typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 99 ? value : undefined));

/** @public */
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
  price: boundedText(0, PRICE_NOTE_MAX),
  hr_price: z.number().nonnegative().optional(),
  created_at: text,
  updated_at: text,
  item: itemRowSchema,
});

export type MarketPage = z.output<typeof pageSchema>;
export type Listing = z.output<typeof listingSchema>;

/** A row that passed the acceptance, with its parsed times. */
export interface AcceptedRow {
  row: Listing;
  createdAt: number;
  updatedAt: number;
}

/**
 * The rows of a page that may stand beside the own item, in page order: only the first `PAGE_SIZE`
 * elements are looked at, and a row that fails any check is dropped without a trace.
 */
export function acceptRows(data: readonly unknown[], own: InventoryItem, realm: RealmKey, fetchedAt: number, bound: number | undefined): AcceptedRow[] {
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
  const attributes: Writable<InventoryItem["attributes"]> = {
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
