import { isRecord } from "../ledger/records/json-record";
import { TEXT_MAX } from "../ledger/records/schema";

/** The create request body, fields in the order they are sent. */
export interface ListingBody {
  user_id: string;
  type: "item";
  is_hardcore: boolean;
  is_ladder: boolean;
  item: Record<string, unknown>;
  hr_price: number;
  price: string;
  bumped_at: string;
}

/** Top-level fields of an answer that must repeat the sent value exactly. */
const ECHOED_FIELDS = ["user_id", "type", "is_hardcore", "is_ladder", "hr_price", "price"] as const;

/** Fields of the answer's item that must match the sent item's, compared by canonical text. */
const ECHOED_ITEM_FIELDS = [
  "hash",
  "name",
  "base_code",
  "quality",
  "modifiers",
  "account_id",
  "is_ethereal",
  "corrupted",
  "desecrated",
  "socket_count",
  "socketed_count",
  "socketed",
  "is_runeword",
  "is_identified",
] as const;

/** A JSON text in which records compare regardless of key order and lists in order. */
export function canonical(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonical).join(",")}]`;
  if (isRecord(value)) {
    // The default sort compares UTF-16 code units.
    const keys = Object.keys(value).sort();
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonical(value[key])}`).join(",")}}`;
  }
  return JSON.stringify(value);
}

export function isListingId(value: unknown): value is string {
  return typeof value === "string" && value.length >= 1 && value.length <= TEXT_MAX;
}

/** The listing id of a create answer whose echoed fields all agree with what was sent, else undefined. */
export function acknowledgedId(data: unknown, body: ListingBody): string | undefined {
  if (!isRecord(data) || !isListingId(data._id)) return undefined;
  if (ECHOED_FIELDS.some((field) => Object.hasOwn(data, field) && data[field] !== body[field])) return undefined;
  if (Object.hasOwn(data, "item")) {
    const echoed = data.item;
    if (!isRecord(echoed)) return undefined;
    const mismatch = ECHOED_ITEM_FIELDS.some(
      (field) => Object.hasOwn(echoed, field) && (!Object.hasOwn(body.item, field) || canonical(echoed[field]) !== canonical(body.item[field])),
    );
    if (mismatch) return undefined;
  }
  return data._id;
}
