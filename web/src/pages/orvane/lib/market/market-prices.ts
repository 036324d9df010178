// The one market search of an item, its window tag, and the market's page of one listing.
import { BUILD_SETTINGS } from "@/build-settings";
import { getCurrentSeason } from "@/lib/seasons";
import { addAffixSearchParams, checkAffixSearch, inventorySkillerTree, supportsAffixSearch } from "../rolls/affix-search";
import { MarketSearchError } from "./market-search-error";
import type { AffixSearch, InventoryItem, RealmKey } from "../ledger/types";
import { MARKET_PRICE_WINDOW, MARKET_WINDOW_NON_LADDER } from "../ledger/types";

/** The search's "$limit", and the number of page rows that are read. */
export const PAGE_SIZE = 50;

export const CURRENT_SEASON_ONLY = "Only current-season market checks are available";
export const NON_LADDER_REALM_ONLY = "Non-ladder prices require the non-ladder realm";
const NON_LADDER_SEASON_ID = "non-ladder";
/** The skill-tab line whose tab a magic grand charm is searched by. */
const SKILL_TAB_NAME = "item_addskill_tab";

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
  return realm.ladder ? MARKET_PRICE_WINDOW : MARKET_WINDOW_NON_LADDER;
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

const SEARCH_PATH = "/market/listing";
/** Every character the market's pattern syntax gives a meaning, escaped by a backslash. */
const PATTERN_CHARACTERS = /[.*+?^${}()|[\]\\]/g;
const WORD_RUN = /[A-Za-z0-9_]+/g;

/** "low quality" becomes "Low Quality", as the market names qualities. */
function qualityTitle(quality: string): string {
  return normalizeText(quality).replace(WORD_RUN, (run) => run[0]!.toUpperCase() + run.slice(1));
}

/** The affix profile a market search sends, its keys sorted; a `MarketSearchError` when it does not fit the item. */
export function validateAffixSearch(item: InventoryItem, config?: unknown): AffixSearch {
  const check = checkAffixSearch(item, config);
  if (!check.fits) throw new MarketSearchError("invalidMarketQuery", check.refusal);
  return check.profile;
}

/**
 * The one market search of an item: its broad identity only (quality with name or base, presence
 * filters, a grand charm's skill tab); every finer difference is judged on the returned page.
 */
export function marketSearchUrl(item: InventoryItem, realm: RealmKey, affixSearch?: AffixSearch): string {
  const bound = seasonStart(realm);
  // Set, never appended: a key written twice keeps one place and one value.
  const params = new URLSearchParams();
  params.set("type", "item");
  params.set("$limit", String(PAGE_SIZE));
  params.set("$skip", "0");
  params.set("accepted_offer_id", "");
  params.set("$sort[bumped_at]", "-1");
  params.set("is_hardcore", String(realm.hardcore));
  params.set("is_ladder", String(realm.ladder));
  params.set("item.quality.name", qualityTitle(item.attributes.quality));
  if (isNamedItem(item)) {
    params.set("item.name[$regex]", `^${item.name.replace(PATTERN_CHARACTERS, "\\$&")}$`);
    params.set("item.name[$options]", "i");
  } else {
    params.set("item.base_code", item.baseCode);
  }
  if (affixSearch !== undefined || supportsAffixSearch(item)) addAffixSearchParams(params, validateAffixSearch(item, affixSearch));
  const tab = inventorySkillerTree(item);
  if (typeof tab === "number") addAffixSearchParams(params, { version: 1, keys: [`${SKILL_TAB_NAME}{${tab}}`] });
  if (bound !== undefined) params.set("updated_at[$gte]", new Date(bound).toISOString());
  return `https://${BUILD_SETTINGS.apiHost}${SEARCH_PATH}?${params}`;
}
