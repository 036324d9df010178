import { z } from "zod";
import { BUILD_SETTINGS } from "../../../../build-settings";
import { getCurrentSeason } from "../../../../lib/seasons";
import {
  addAffixSearchParams,
  affixSearchOptions,
  inventorySkillerTree,
  MarketSearchError,
  supportsAffixSearch,
  validateAffixSearch,
} from "../rolls/affix-search";
import { inspectItemRolls, type ItemRoll } from "../rolls/item-rolls";
import { compareMarketItems, selectMarketValuation, summarizeMarketAsks } from "./market-comparison";
import type { OrvaneRepository } from "../ledger/repository";
import { isRecord, isText } from "../ledger/saved-record";
import { estimateSchema, TEXT_MAX } from "../ledger/schema";
import type { AffixSearch, Comparable, InventoryItem, MarketEvidence, PriceEstimate, PriceProvider, PriceRequest, RealmKey } from "../ledger/types";
import { MARKET_PRICE_SOURCE, MARKET_WINDOW_LADDER, MARKET_WINDOW_NON_LADDER, PartialPriceError, realmKey } from "../ledger/types";
import { isActiveJob } from "../valuation/valuation-jobs";
import { lazy } from "../../../../lib/lazy";

export { MARKET_PRICE_SOURCE, MARKET_WINDOW_LADDER as MARKET_PRICE_WINDOW } from "../ledger/types";

/** The search's "$limit", and the number of page rows that are read. */
export const PAGE_SIZE = 50;
/** Most elements a page's `data` may hold; only the first `PAGE_SIZE` of them are read as rows. */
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
/** The skill-tab line whose tab a magic grand charm is searched by. */
const SKILL_TAB_NAME = "item_addskill_tab";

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

// The search.

const SEARCH_PATH = "/market/listing";
/** Every character the market's pattern syntax gives a meaning, escaped by a backslash. */
const PATTERN_CHARACTERS = /[.*+?^${}()|[\]\\]/g;
const WORD_RUN = /[A-Za-z0-9_]+/g;

/** "low quality" becomes "Low Quality", as the market names qualities. */
function qualityTitle(quality: string): string {
  return normalizeText(quality).replace(WORD_RUN, (run) => run[0]!.toUpperCase() + run.slice(1));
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
export type VariantRoll = Pick<ItemRoll, "key" | "value" | "important" | "uncertain">;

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

const defaultCollator = lazy(() => new Intl.Collator());

const fieldsOf = (value: unknown): Record<string, unknown> => (isRecord(value) ? value : {});

/** A socketed child's modifiers as compact [name, values] texts, sorted; none when it lists no modifiers. */
export function childModifierTexts(child: unknown): string[] | undefined {
  const { modifiers } = fieldsOf(child);
  if (!Array.isArray(modifiers)) return undefined;
  return modifiers.map((modifier) => JSON.stringify([fieldsOf(modifier).name, fieldsOf(modifier).values])).sort();
}

/** One socketed child as [name, base code, its modifier texts]; a missing name or code is null. */
function socketedText(child: unknown): string {
  const { name, base_code: baseCode } = fieldsOf(child);
  return JSON.stringify([isText(name) ? name : null, isText(baseCode) ? baseCode : null, childModifierTexts(child) ?? []]);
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
      .sort((a, b) => defaultCollator().compare(a[0], b[0])),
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

// The estimate of one item from one page.

export const REASON_ASKS = "Active asking prices, not confirmed sales; review before choosing a price.";
export const REASON_TRUNCATED = "Only the first page was checked; the market sample is incomplete.";
export const REASON_EXCLUDED = "Duplicate, malformed, sold, stale or mismatched rows were excluded.";
export const REASON_BASE_ITEM = "Base-item comparisons do not establish the value of a rare, crafted or magic affix combination.";

const AFFIX_QUALITIES = /rare|crafted|magic/i;
const GROUP_LABEL_MAX = 2000;
const GROUP_ROLLS_SHOWN = 4;
const BREAKDOWN_MAX = 200;
const GROUP_SEPARATOR = " · ";
const CLOSEST_VARIANT = "Closest variant";

interface ReadListing {
  comparable: Comparable;
  rolls: ItemRoll[];
}

function groupLabel(first: ReadListing): string {
  const parts = [first.comparable.matches ? CLOSEST_VARIANT : first.comparable.differences.join("; ")];
  for (const roll of first.rolls.filter((candidate) => candidate.important).slice(0, GROUP_ROLLS_SHOWN)) {
    parts.push(roll.amountOffset !== undefined ? roll.label : `${roll.label} (natural roll: ${roll.value ?? "unknown"})`);
  }
  return parts.join(GROUP_SEPARATOR).slice(0, GROUP_LABEL_MAX);
}

function priceGroups(listings: readonly ReadListing[]): MarketEvidence["groups"] {
  const groups = new Map<string, ReadListing[]>();
  for (const listing of listings) {
    const members = groups.get(listing.comparable.groupKey);
    if (members === undefined) groups.set(listing.comparable.groupKey, [listing]);
    else members.push(listing);
  }
  return [...groups].map(([key, members]) => ({
    key,
    label: groupLabel(members[0]!),
    count: members.length,
    matching: members[0]!.comparable.matches,
    prices: summarizeMarketAsks(members.map((member) => member.comparable)),
  }));
}

/** The own rolls worth showing, with the natural values the listings show for each. */
function rollBreakdown(ownRolls: readonly ItemRoll[], listings: readonly ReadListing[]): MarketEvidence["rolls"] {
  return ownRolls
    .filter((roll) => roll.variable || roll.important || roll.rangeKind !== undefined)
    .slice(0, BREAKDOWN_MAX)
    .map((roll) => {
      const byValue = new Map<number, Comparable[]>();
      for (const listing of listings) {
        const match = listing.rolls.find((candidate) => candidate.key === roll.key);
        if (match === undefined || match.value === null || match.uncertain) continue;
        const members = byValue.get(match.value);
        if (members === undefined) byValue.set(match.value, [listing.comparable]);
        else members.push(listing.comparable);
      }
      const entry: MarketEvidence["rolls"][number] = {
        key: roll.key,
        label: roll.label,
        ownValue: roll.value,
        values: [...byValue]
          .sort(([a], [b]) => a - b)
          .map(([value, members]) => ({ value, count: members.length, prices: summarizeMarketAsks(members) })),
      };
      if (roll.rangeKind !== undefined) entry.rangeKind = roll.rangeKind;
      if (roll.rangeNote !== undefined && roll.rangeNote !== "") entry.rangeNote = roll.rangeNote;
      if (roll.min !== undefined) entry.min = roll.min;
      if (roll.max !== undefined) entry.max = roll.max;
      return entry;
    });
}

function readListing(accepted: AcceptedRow, own: InventoryItem, ownRolls: readonly ItemRoll[], ownVariant: Variant, seasonId: string, profile?: AffixSearch): ReadListing {
  const { row, createdAt, updatedAt } = accepted;
  const other = asInventoryItem(row, own);
  const rolls = inspectItemRolls(other, seasonId);
  const identity = variant(other, rolls);
  const found = differences(ownVariant, identity);
  const matches = found.length === 0;
  const ask = parseAsk(row.price, row.hr_price);
  const comparable: Comparable = {
    id: row._id,
    url: marketListingUrl(row._id),
    name: row.item.name,
    priceText: row.price,
    ...(ask === undefined ? {} : ask),
    createdAt,
    updatedAt,
    quality: row.item.quality.name,
    baseCode: row.item.base_code,
    ethereal: row.item.is_ethereal,
    corrupted: row.item.corrupted,
    desecrated: row.item.desecrated,
    sockets: row.item.socket_count,
    corruptionRolls: identity.corruptionRolls,
    modifiers: row.item.modifiers.map(({ name, values, label }) => ({ name, values, label })),
    groupKey: identity.key,
    matches,
    differences: found,
    comparison: compareMarketItems(own, other, ownRolls, rolls, matches, profile),
  };
  return { comparable, rolls };
}

/**
 * One item's estimate from one page of listings, with all its evidence. Throws the schema library's
 * error for a payload that is no page or an estimate outside the saved limits.
 */
export function estimateMarketPrice(
  item: InventoryItem,
  realm: RealmKey,
  payload: unknown,
  fetchedAt: number,
  affixSearch?: AffixSearch,
): PriceEstimate {
  const profile = supportsAffixSearch(item) ? validateAffixSearch(item, affixSearch) : undefined;
  const queryUrl = marketSearchUrl(item, realm, profile ?? affixSearch);
  const bound = seasonStart(realm);
  const page = pageSchema.parse(payload);
  const ownRolls = inspectItemRolls(item, realm.seasonId);
  const ownVariant = variant(item, ownRolls);
  const listings = acceptRows(page.data, item, realm, fetchedAt, bound).map((accepted) =>
    readListing(accepted, item, ownRolls, ownVariant, realm.seasonId, profile),
  );
  const comparables = listings.map((listing) => listing.comparable);
  const received = page.data.length;
  const truncated = page.total > received || received > PAGE_SIZE;
  const valuation = selectMarketValuation(comparables, truncated, profile !== undefined);

  const reasons = [REASON_ASKS];
  if (truncated) reasons.push(REASON_TRUNCATED);
  if (comparables.length < received) reasons.push(REASON_EXCLUDED);
  reasons.push(...valuation.reasons);
  if (AFFIX_QUALITIES.test(item.attributes.quality)) reasons.push(REASON_BASE_ITEM);

  const market: MarketEvidence = {
    queryUrl,
    total: page.total,
    received,
    valid: comparables.length,
    matching: comparables.filter((comparable) => comparable.matches).length,
    truncated,
    valuation,
    listings: comparables,
    groups: priceGroups(listings),
    rolls: rollBreakdown(ownRolls, listings),
  };
  if (profile !== undefined) {
    const options = affixSearchOptions(item);
    market.affixSearch = {
      ...profile,
      labels: profile.keys.map((key) => options.find((option) => option.key === key)?.label ?? key),
    };
  }
  const selected = new Set(valuation.selectedIds);
  const [summary, ...others] = valuation.prices;
  const priced = summary !== undefined && others.length === 0;
  const estimate: PriceEstimate = {
    status: priced ? "priced" : "unpriced",
    ...(priced ? { low: summary.low, high: summary.high } : {}),
    currency: priced ? summary.currency : "HR",
    confidence: "review",
    samples: priced ? summary.count : 0,
    fetchedAt,
    source: MARKET_PRICE_SOURCE,
    window: marketWindow(realm),
    reasons,
    comparableUrls: comparables.filter((comparable) => selected.has(comparable.id)).map((comparable) => comparable.url),
    market,
  };
  return estimateSchema.parse(estimate);
}

// The price provider over pages of market listings.

export const CACHE_MS = 10 * 60_000;
const CACHE_PAGES_MAX = 20;
const SEARCHES_MAX = 5;

export const MARKET_CHECK_CANCELLED = "Market check cancelled";
export const TOO_MANY_SEARCHES = "Select at most five different item searches per check";
export const WRONG_MARKET_REALM = "Wrong market realm";
export const REQUEST_FAILED = "requestFailed";
export const INVALID_RESPONSE = "invalidResponse";

/** One page as read, and when. */
export interface MarketRead {
  payload: MarketPage;
  at: number;
}

/**
 * Reads one market search page for the URL `marketSearchUrl` gives. Rejects with a `MarketSearchError`
 * for a failure of this search alone, with any other error when the whole batch must stop.
 */
export type MarketSearch = (item: InventoryItem, realm: RealmKey, signal: AbortSignal, affixSearch?: AffixSearch) => Promise<unknown>;

export interface MarketPriceProviderParts {
  repository: Pick<OrvaneRepository, "readDocument">;
  search: MarketSearch;
  clock?: () => number;
}

interface Entry {
  request: PriceRequest;
  profile: AffixSearch | undefined;
}

const affixText = (search: AffixSearch | undefined) =>
  search === undefined ? undefined : JSON.stringify([search.version, search.keys]);

function sameRequest(saved: PriceRequest, request: PriceRequest): boolean {
  return (
    saved.itemId === request.itemId &&
    saved.revision === request.revision &&
    realmKey(saved.realm) === realmKey(request.realm) &&
    saved.config.source === request.config.source &&
    saved.config.window === request.config.window &&
    affixText(saved.config.affixSearch) === affixText(request.config.affixSearch)
  );
}

export function createMarketPriceProvider({ repository, search, clock = Date.now }: MarketPriceProviderParts): PriceProvider {
  const cache = new Map<string, MarketRead>();

  /** The item to price while the job is still wanted unchanged; nothing otherwise. */
  async function resolve(request: PriceRequest): Promise<InventoryItem | undefined> {
    const ledger = await repository.readDocument();
    if (realmKey(ledger.realm) !== realmKey(request.realm)) throw new Error(WRONG_MARKET_REALM);
    const job = ledger.jobs.find((candidate) => candidate.id === request.jobId);
    if (job === undefined || !isActiveJob(job) || !sameRequest(job.request, request)) return undefined;
    return ledger.inventory.items.find(
      (candidate) => candidate.id === request.itemId && candidate.revision === request.revision && candidate.status === "present",
    );
  }

  /** The group's page from the cache while it is fresh, else from the market; a string is the group's failure. */
  async function readPage(key: string, item: InventoryItem, entry: Entry, signal: AbortSignal): Promise<MarketRead | string> {
    const cached = cache.get(key);
    const now = clock();
    if (cached !== undefined && cached.at <= now && now - cached.at < CACHE_MS) return cached;
    let payload: unknown;
    try {
      payload = await search(item, entry.request.realm, signal, entry.profile);
    } catch (failure) {
      abortCheck(signal);
      if (failure instanceof MarketSearchError) return failure.message;
      throw failure;
    }
    abortCheck(signal);
    const page = pageSchema.safeParse(payload);
    return page.success ? { payload: page.data, at: clock() } : INVALID_RESPONSE;
  }

  function remember(key: string, read: MarketRead) {
    if (cache.get(key) === read) return;
    cache.set(key, read);
    if (cache.size > CACHE_PAGES_MAX) cache.delete(cache.keys().next().value!);
  }

  async function prepare(requests: readonly PriceRequest[], signal: AbortSignal, failures: Map<string, string>) {
    const groups = new Map<string, Entry[]>();
    for (const request of requests) {
      const item = await resolve(request);
      abortCheck(signal);
      if (item === undefined) continue;
      try {
        const { affixSearch } = request.config;
        const profile = affixSearch !== undefined || supportsAffixSearch(item) ? validateAffixSearch(item, affixSearch) : undefined;
        const key = `${realmKey(request.realm)}|${profile === undefined ? "undefined" : JSON.stringify(profile)}|${marketSearchUrl(item, request.realm, profile)}`;
        const group = groups.get(key);
        if (group === undefined) groups.set(key, [{ request, profile }]);
        else group.push({ request, profile });
      } catch (failure) {
        if (!(failure instanceof MarketSearchError)) throw failure;
        failures.set(request.jobId, failure.message);
      }
    }
    return groups;
  }

  /** Prices one group's jobs from one page; a failure of the whole search goes to the jobs still wanted. */
  async function priceGroup(key: string, entries: readonly Entry[], signal: AbortSignal, results: Map<string, PriceEstimate>, failures: Map<string, string>) {
    let read: MarketRead | undefined;
    for (const [index, entry] of entries.entries()) {
      abortCheck(signal);
      let item = await resolve(entry.request);
      abortCheck(signal);
      if (item === undefined) continue;
      if (read === undefined) {
        const outcome = await readPage(key, item, entry, signal);
        abortCheck(signal);
        if (typeof outcome === "string") {
          // Jobs cancelled, changed or made stale meanwhile keep their own state.
          for (const wanted of entries.slice(index)) {
            const still = await resolve(wanted.request);
            abortCheck(signal);
            if (still !== undefined) failures.set(wanted.request.jobId, outcome);
          }
          return;
        }
        read = outcome;
        item = await resolve(entry.request);
        abortCheck(signal);
        if (item === undefined) continue;
      }
      try {
        results.set(entry.request.jobId, estimateMarketPrice(item, entry.request.realm, read.payload, read.at, entry.profile));
      } catch (failure) {
        if (failure instanceof z.ZodError) failures.set(entry.request.jobId, INVALID_RESPONSE);
        else if (failure instanceof MarketSearchError) failures.set(entry.request.jobId, failure.message);
        else throw failure;
        continue;
      }
      remember(key, read);
    }
  }

  return {
    async price(requests, signal) {
      abortCheck(signal);
      const failures = new Map<string, string>();
      const results = new Map<string, PriceEstimate>();
      const groups = [...(await prepare(requests, signal, failures))];
      if (groups.length > SEARCHES_MAX) throw new Error(TOO_MANY_SEARCHES);
      for (const [index, [key, entries]] of groups.entries()) {
        try {
          await priceGroup(key, entries, signal, results, failures);
        } catch (failure) {
          abortCheck(signal);
          const skipped = groups.slice(index + 1).flatMap(([, later]) => later.map((entry) => entry.request.jobId));
          const cause = failure === undefined || failure === null || failure === "" ? new Error(REQUEST_FAILED) : failure;
          throw new PartialPriceError(results, cause, skipped, failures);
        }
      }
      if (failures.size > 0) throw new PartialPriceError(results, undefined, [], failures);
      return results;
    },
  };
}

function abortCheck(signal: AbortSignal) {
  if (signal.aborted) throw new Error(MARKET_CHECK_CANCELLED);
}
