import { z } from "zod";
import { BUILD_SETTINGS } from "@/build-settings";
import { TEXT_MAX } from "../ledger/records/schema";
import type { RealmKey } from "../ledger/types";

/** The market's listing collection; one listing is this followed by "/" and its id. */
export const MARKET_LISTING_URL = `https://${BUILD_SETTINGS.apiHost}/market/listing`;

const LOOKUP_ROWS_MAX = 10;
const LOOKUP_HASHES_MAX = 20;

export const LOOKUP_HASHES_MESSAGE = "Listing lookup requires between 1 and 20 complete item hashes";
export const LOOKUP_ABSENCE_MESSAGE = "The listing lookup response cannot prove absence";

/**
 * The user's own listings of one realm holding any of the item's hashes. A creation lookup asks
 * only for listings without an accepted offer; a recovery lookup finds sold listings too.
 */
export function listingLookupUrl(realm: RealmKey, hashes: readonly unknown[], recovery = false): string {
  const distinct = [...new Set(hashes)];
  const complete = (hash: unknown): hash is string => typeof hash === "string" && hash.length >= 1 && hash.length <= TEXT_MAX;
  if (distinct.length < 1 || distinct.length > LOOKUP_HASHES_MAX || !distinct.every(complete)) {
    throw new Error(LOOKUP_HASHES_MESSAGE);
  }
  const query = new URLSearchParams([
    ["type", "item"],
    ["$limit", String(LOOKUP_ROWS_MAX)],
    ["$skip", "0"],
    ["$sort[bumped_at]", "-1"],
    ["user_id", realm.ownerId],
    ["is_hardcore", String(realm.hardcore)],
    ["is_ladder", String(realm.ladder)],
  ]);
  if (!recovery) query.append("accepted_offer_id", "");
  distinct.forEach((hash, index) => query.append(`item.hash[$in][${index}]`, hash));
  return `${MARKET_LISTING_URL}?${query}`;
}

/** Other fields of the page are ignored. */
const lookupPageSchema = z.object({
  total: z.number().int().nonnegative(),
  limit: z.number().int().min(1).max(LOOKUP_ROWS_MAX),
  skip: z.literal(0),
  data: z.array(z.unknown()).max(LOOKUP_ROWS_MAX),
});

export type LookupPage = z.output<typeof lookupPageSchema>;

/** A page of own listings that is consistent enough to count its rows. */
export function lookupPage(value: unknown): LookupPage {
  const result = lookupPageSchema.safeParse(value);
  if (!result.success) throw new Error(LOOKUP_ABSENCE_MESSAGE);
  const page = result.data;
  if (page.total < page.data.length || page.data.length > page.limit) throw new Error(LOOKUP_ABSENCE_MESSAGE);
  return page;
}
