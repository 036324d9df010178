import type { InventoryItem, LedgerDocument, PriceEstimate, ValuationJob } from "../ledger/types";
import { lazy } from "@/lib/lazy";

export type PriceStateFilter = "all" | "unchecked" | "saved" | "review" | "failed";

export interface InventoryFilterState {
  query: string;
  quality: string;
  location: string;
  priceState: PriceStateFilter;
  onlyNew: boolean;
  selectedOnly: boolean;
}

export const PRICE_STATE_FILTERS: readonly PriceStateFilter[] = ["all", "unchecked", "saved", "review", "failed"];

export const DEFAULT_INVENTORY_FILTERS: Readonly<InventoryFilterState> = Object.freeze({
  query: "",
  quality: "",
  location: "",
  priceState: "all",
  onlyNew: false,
  selectedOnly: false,
});

/** Between a location's stash page and its place on that page. */
const PAGE_SEPARATOR = " \u00b7 ";
const APOSTROPHES = /['\u2019\u2018]/g;
const COMBINING_MARKS = /\p{M}/gu;
const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{N}]+/gu;
const optionOrder = lazy(() => new Intl.Collator("en", { numeric: true, sensitivity: "base" }));

/** Accents, case, apostrophes and punctuation do not matter to the search. */
export function searchForm(text: string): string {
  return text.normalize("NFKD").replace(COMBINING_MARKS, "").toLocaleLowerCase("en-US").replace(APOSTROPHES, "").replace(NOT_LETTER_OR_DIGIT, " ").trim();
}

function qualityForm(quality: string): string {
  return quality.trim().toLocaleLowerCase("en-US");
}

/** The stash page of a location: the text before its first separator. */
function stashPage(location: string): string {
  const end = location.indexOf(PAGE_SEPARATOR);
  return (end === -1 ? location : location.slice(0, end)).trim();
}

/** The base name a stash row carries, when it carries one as text. */
function rawBaseName(item: InventoryItem): string {
  const raw: unknown = item.raw;
  if (typeof raw !== "object" || raw === null) return "";
  const base: unknown = (raw as Record<string, unknown>).base;
  if (typeof base !== "object" || base === null || Array.isArray(base)) return "";
  const name: unknown = (base as Record<string, unknown>).name;
  return typeof name === "string" ? name : "";
}

const searchTexts = new WeakMap<InventoryItem, string>();

/** The search form of the item's name, base code and raw base name, made once per item record. */
function searchText(item: InventoryItem): string {
  let found = searchTexts.get(item);
  if (found === undefined) {
    found = searchForm(`${item.name} ${item.baseCode} ${rawBaseName(item)}`);
    searchTexts.set(item, found);
  }
  return found;
}

/**
 * The last entry of each item revision in an append-only list. The list is read from its end only as far
 * as the lookups need: when the recent entries cover every item asked for, the older ones are never read.
 */
class LatestByRevision<T> {
  private readonly byItem = new Map<string, Map<number, T>>();
  /** The next entry to read, going towards the start. */
  private next: number;

  constructor(
    private readonly list: readonly T[],
    private readonly revisionOf: (entry: T) => { itemId: string; revision: number },
  ) {
    this.next = list.length - 1;
  }

  get(itemId: string, revision: number): T | undefined {
    const known = this.byItem.get(itemId)?.get(revision);
    if (known !== undefined) return known;
    while (this.next >= 0) {
      const entry = this.list[this.next]!;
      this.next -= 1;
      const key = this.revisionOf(entry);
      let revisions = this.byItem.get(key.itemId);
      if (revisions === undefined) {
        revisions = new Map();
        this.byItem.set(key.itemId, revisions);
      }
      if (revisions.has(key.revision)) continue;
      revisions.set(key.revision, entry);
      if (key.itemId === itemId && key.revision === revision) return entry;
    }
    return undefined;
  }
}

/** Lookups of one document by item revision, instead of a scan per row. */
export interface LedgerIndex {
  /** Item ids that have a first-seen event. */
  firstSeen: ReadonlySet<string>;
  /** The last valuation of each item revision. */
  valuations: LatestByRevision<LedgerDocument["valuations"][number]>;
  /** The last job of each item revision. */
  jobs: LatestByRevision<ValuationJob>;
}

const indexes = new WeakMap<LedgerDocument, LedgerIndex>();

/** The document's index; made once per document object, which the ledger never changes in place. */
export function ledgerIndex(ledger: LedgerDocument): LedgerIndex {
  let index = indexes.get(ledger);
  if (index === undefined) {
    const firstSeen = new Set<string>();
    for (const event of ledger.history) if (event.type === "new") firstSeen.add(event.itemId);
    index = {
      firstSeen,
      valuations: new LatestByRevision(ledger.valuations, (entry) => entry),
      jobs: new LatestByRevision(ledger.jobs, (job) => job.request),
    };
    indexes.set(ledger, index);
  }
  return index;
}

/** The last saved estimate of the item's revision. */
export function savedEstimateOf(index: LedgerIndex, item: InventoryItem): PriceEstimate | undefined {
  return index.valuations.get(item.id, item.revision)?.estimate;
}

/** The last job of the item's revision. */
export function latestJobOf(index: LedgerIndex, item: InventoryItem): ValuationJob | undefined {
  return index.jobs.get(item.id, item.revision);
}

function keepsPriceState(item: InventoryItem, state: PriceStateFilter, index: LedgerIndex): boolean {
  switch (state) {
    case "unchecked":
      return savedEstimateOf(index, item) === undefined;
    case "saved":
      return savedEstimateOf(index, item) !== undefined;
    case "review":
      return item.status === "ambiguous" || savedEstimateOf(index, item)?.confidence === "review";
    case "failed":
      return latestJobOf(index, item)?.state === "failed";
    case "all":
      return true;
  }
}

/** The items the filters let through, in inventory order; the selection is only read. */
export function filterInventory(ledger: LedgerDocument, filters: InventoryFilterState, selected: readonly string[]): InventoryItem[] {
  const terms = searchForm(filters.query)
    .split(/\s+/)
    .filter((term) => term !== "");
  const quality = qualityForm(filters.quality);
  const chosen = new Set(selected);
  const index = ledgerIndex(ledger);
  return ledger.inventory.items.filter((item) => {
    if (item.status === "absent") return false;
    if (filters.quality !== "" && qualityForm(item.attributes.quality) !== quality) return false;
    if (filters.location !== "" && stashPage(item.location) !== filters.location) return false;
    if (filters.onlyNew && !index.firstSeen.has(item.id)) return false;
    if (filters.selectedOnly && !chosen.has(item.id)) return false;
    if (terms.length > 0) {
      const haystack = searchText(item);
      if (!terms.every((term) => haystack.includes(term))) return false;
    }
    return keepsPriceState(item, filters.priceState, index);
  });
}

/** An empty ledger, as at the first start, needs no collator. */
const sortedOptions = (options: ReadonlySet<string>): string[] => (options.size === 0 ? [] : [...options].sort(optionOrder().compare));

/** The qualities and stash pages of the items that are not absent, each distinct and sorted. */
export function inventoryFilterOptions(ledger: LedgerDocument): { qualities: string[]; locations: string[] } {
  const qualities = new Set<string>();
  const locations = new Set<string>();
  for (const item of ledger.inventory.items) {
    if (item.status === "absent") continue;
    const quality = qualityForm(item.attributes.quality);
    const page = stashPage(item.location);
    if (quality !== "") qualities.add(quality);
    if (page !== "") locations.add(page);
  }
  return { qualities: sortedOptions(qualities), locations: sortedOptions(locations) };
}
