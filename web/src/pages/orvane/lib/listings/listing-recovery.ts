import { isListingId } from "./listing-echo";
import { isRecord } from "../ledger/records/json-record";
import { fingerprint } from "../ledger/item-identity";
import { normalizeSharedStash } from "../inventory/snapshot-import";
import type { ListingIntent, RealmKey } from "../ledger/types";

/** How far a listing's creation time may lie outside the submission's start and the check's time. */
const RECOVERY_WINDOW_MS = 5000;

/**
 * ISO-8601 date and time with seconds and an explicit zone, the form the market writes. A time
 * without a zone would be read in the page's local zone, which proves nothing.
 */
const ZONED_TIMESTAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$/;

function createdAt(value: unknown): number | undefined {
  if (typeof value !== "string" || !ZONED_TIMESTAMP.test(value)) return undefined;
  const instant = Date.parse(value);
  return Number.isFinite(instant) ? instant : undefined;
}

/** The row's item read as a one-row shared stash answer; only a single kept observation counts. */
function observedItem(item: Record<string, unknown>, realm: RealmKey, now: number) {
  try {
    const { items } = normalizeSharedStash({ items: [item] }, realm, now);
    return items.length === 1 ? items[0] : undefined;
  } catch {
    return undefined;
  }
}

/** The listing id of a market row that matches everything this attempt sent, else undefined. */
export function recoveryId(row: unknown, attempt: ListingIntent, realm: RealmKey, now: number): string | undefined {
  const submission = attempt.submission;
  if (!isRecord(row) || !submission || !isListingId(row._id)) return undefined;
  const sameListing =
    row.user_id === realm.ownerId &&
    row.type === "item" &&
    row.is_hardcore === realm.hardcore &&
    row.is_ladder === realm.ladder &&
    row.hr_price === submission.hrPrice &&
    row.price === submission.priceText;
  const item = row.item;
  if (!sameListing || !isRecord(item) || item.hash !== submission.hash || item.account_id !== realm.account.toLowerCase()) {
    return undefined;
  }
  const created = createdAt(row.created_at);
  if (created === undefined || created < submission.startedAt - RECOVERY_WINDOW_MS || created > now + RECOVERY_WINDOW_MS) {
    return undefined;
  }
  const observed = observedItem(item, realm, now);
  if (!observed || observed.quantity !== submission.quantity || fingerprint(observed) !== submission.fingerprint) return undefined;
  return row._id;
}
