// How far each market listing stands from the own item, and which listings may speak for its price.
// The weights only rank comparable asks; they are not estimates of what an affix is worth.
import { parseStatKey } from "@/game/market/stat-key";
import { affixSearchOptions, hasSearchAffix, inventorySkillerTree, isMagicGrandCharm, skillTreeLabel } from "../rolls/affix-search";
import type { ItemRoll } from "../rolls/item-rolls";
import { normalizeText } from "./market-prices";
import { childModifierTexts } from "./market-variant";
import { isRecord, isText } from "../ledger/records/saved-record";
import { cutText } from "../ledger/records/bounded-text";
import type { AffixSearch, Comparable, Draft, InventoryItem, MarketComparison, MarketPriceSummary, MarketValuation } from "../ledger/types";
import { lazy } from "@/lib/lazy";

/** @public */
export const RESISTS = ["fireresist", "coldresist", "lightresist", "poisonresist"] as const;
/** Lines with a categorical check of their own, or corruption outcomes: never compared as rolls. @public */
export const IGNORED: ReadonlySet<string> = new Set(["quantity", "corrupted", "desecrated", "item_numsockets"]);

const DIFFERENCES_MAX = 250;
const TEXT_CUT = 1000;
const DISTANCE_SCALE = 1e8;
const ALL_RESIST = "all-resist";
const HELLFIRE_TORCH = "hellfire torch";
const GHEEDS_FORTUNE = "gheed's fortune";
const TORCH_CLASS_KEY = /^item_addclassskills\{\d+\}$/;
const TORCH_CLASS_NAME = "item_addclassskills";
const UNKNOWN = "Unknown";

/** What each difference adds to a listing's distance. */
const PENALTIES = {
  skillTree: 4,
  searchedAffixMissing: 4,
  base: 2,
  quantity: 2,
  runeword: 2,
  identificationUnknown: 0.5,
  identification: 2,
  socketContents: 2,
  torchClass: 4,
  ethereal: 1.5,
  corrupted: 1.5,
  desecrated: 2,
  sockets: 0.8,
  corruptions: 1,
  repeatedKey: 0.5,
  noAffixes: 1,
  components: 0.5,
} as const;

/** The relevance of a roll in the mean roll difference; `weight` takes the first rule that applies. */
const WEIGHTS = {
  important: 4,
  gheedsMagicFind: 4,
  gheedsReducedPrices: 3,
  torchVitality: 3,
  torchEnergy: 2,
  /** The Hellfire Torch's resistances share this weight, grouped or one by one. */
  torchResistances: 3,
  lightRadius: 0.1,
  other: 1,
  /** At least this for a roll that the affix search names. */
  searched: 4,
} as const;

/** An uncertain roll counts as at least this share of a full difference. */
const UNCERTAIN_DELTA = 0.5;
/** A roll difference above this share of the range is a major one. */
const MAJOR_DELTA = 0.5;

export const WARNINGS = {
  identification: "Identification state was not fully available.",
  repeated: "Repeated modifier keys cannot be paired reliably; all recorded values are shown and do not count as exact matches.",
  noAffixes: "No measured affixes were available for comparison.",
  components: "Additional modifier components differ; their roll ranges are not modeled.",
  uncertain: "Some natural affix rolls are uncertain; available observed totals are shown and do not count as exact matches.",
  unverified: "Some combined roll ranges are unverified; measured totals are compared without assuming a perfect roll.",
  capped: "The detailed affix difference list was capped at 250 entries.",
} as const;

export const REASONS = {
  exact: "All measured comparable values match; unmeasured properties can still affect value.",
  nearest: "Estimate uses the nearest available asking prices without an invented adjustment for affix differences.",
  none: "No eligible numeric asks are available in this saved page.",
  sparse: "Fewer than three priced comparables; evidence is sparse.",
  material: "Material item differences or unknown affix contributions limit confidence.",
  wide: "Asking prices span more than twofold; the observed spread limits confidence.",
  truncated: "Only a limited page was checked; the wider market may differ.",
  currencies: "Currencies remain separate; no exchange rate or single-currency headline was assumed.",
  band: "At most five closest priced listings within 0.15 normalized distance of the best candidate are used.",
  affixSearch: "Primary affix presence finds comparisons, not equivalent rare or crafted combinations; numerical roll differences still affect value.",
} as const;

type Difference = MarketComparison["differences"][number];
type Impact = Difference["impact"];
type Roll = ItemRoll;

const cut = (text: string) => cutText(text, TEXT_CUT);

/** Absent and null read "Unknown"; numbers in their shortest round-trip form. */
function valueText(value: unknown): string {
  return value === undefined || value === null ? UNKNOWN : String(value);
}

/** Indexes that a key pins to exactly one value, read once per key. */
const pinnedIndexes = new Map<string, ReadonlySet<number>>();
function pinnedIndexesOf(key: string): ReadonlySet<number> {
  let indexes = pinnedIndexes.get(key);
  if (indexes === undefined) {
    indexes = new Set(parseStatKey(key).pins.flatMap((pin) => (pin.values?.length === 1 ? [pin.index] : [])));
    pinnedIndexes.set(key, indexes);
  }
  return indexes;
}

/** Names of a searched key, read once per key. */
const keyNames = new Map<string, readonly string[]>();
function namesOf(key: string): readonly string[] {
  let names = keyNames.get(key);
  if (names === undefined) {
    names = parseStatKey(key).names;
    keyNames.set(key, names);
  }
  return names;
}

function isRuneword(item: InventoryItem): boolean {
  return item.raw.is_runeword === true || normalizeText(item.attributes.quality) === "runeword";
}

/** The socketed children as comparable texts, or null when they cannot be established. */
function socketContents(item: InventoryItem): string[] | null {
  const { attributes, raw } = item;
  const sockets = attributes.sockets ?? raw.socket_count;
  const children = Array.isArray(raw.socketed) ? (raw.socketed as unknown[]) : undefined;
  const occupied = attributes.occupiedSockets ?? raw.socketed_count ?? (children !== undefined ? children.length : sockets === 0 ? 0 : undefined);
  if (typeof occupied !== "number" || !Number.isInteger(occupied) || occupied < 0) return null;
  const listed = children ?? [];
  if (occupied !== listed.length) return null;
  const texts: string[] = [];
  for (const child of listed) {
    const lines = childModifierTexts(child);
    if (lines === undefined) return null;
    const { name, base_code: baseCode } = isRecord(child) ? child : {};
    texts.push(JSON.stringify([isText(name) ? name : "", isText(baseCode) ? baseCode : "", lines]));
  }
  return texts.sort();
}

function torchClass(rolls: readonly Roll[]): string | null {
  const classes = rolls.filter((roll) => roll.name === TORCH_CLASS_NAME);
  return classes.length === 1 && TORCH_CLASS_KEY.test(classes[0]!.key) ? classes[0]!.key : null;
}

function repeatedKeys(rolls: readonly Roll[]): Set<string> {
  const seen = new Set<string>();
  const repeated = new Set<string>();
  for (const roll of rolls) {
    if (IGNORED.has(roll.name)) continue;
    if (seen.has(roll.key)) repeated.add(roll.key);
    seen.add(roll.key);
  }
  return repeated;
}

const sameRoll = (a: Roll, b: Roll) =>
  a.value === b.value &&
  a.observedValue === b.observedValue &&
  JSON.stringify(a.observedValues) === JSON.stringify(b.observedValues) &&
  a.min === b.min &&
  a.max === b.max &&
  a.uncertain === b.uncertain &&
  a.rangeKind === b.rangeKind;

function rollMap(rolls: readonly Roll[], repeated: ReadonlySet<string>): Map<string, Roll> {
  const map = new Map<string, Roll>();
  for (const roll of rolls) if (!IGNORED.has(roll.name) && !repeated.has(roll.key)) map.set(roll.key, roll);
  return map;
}

/** Four equal resistance lines are one all-resistance property shown four times. */
function allResist(map: Map<string, Roll>): Roll | undefined {
  const resists = RESISTS.map((key) => map.get(key));
  const fire = resists[0];
  if (fire === undefined || !resists.every((roll) => roll !== undefined && sameRoll(roll, fire))) return undefined;
  return { ...fire, key: ALL_RESIST, name: ALL_RESIST, label: "All Resistances" };
}

function groupResists(map: Map<string, Roll>, grouped: Roll) {
  for (const key of RESISTS) map.delete(key);
  map.set(ALL_RESIST, grouped);
}

function additionalComponents(roll: Roll): string {
  const pinned = pinnedIndexesOf(roll.key);
  const pairs = roll.observedValues.flatMap((value, index) => (index === roll.amountIndex || pinned.has(index) ? [] : [[index, value]]));
  return JSON.stringify(pairs);
}

function weight(roll: Roll, ownName: string, resistCount: number): number {
  if (roll.important) return WEIGHTS.important;
  if (ownName === GHEEDS_FORTUNE) {
    if (roll.name === "item_magicbonus") return WEIGHTS.gheedsMagicFind;
    if (roll.name === "item_reducedprices") return WEIGHTS.gheedsReducedPrices;
  }
  if (ownName === HELLFIRE_TORCH) {
    if (roll.name === "vitality") return WEIGHTS.torchVitality;
    if (roll.name === "energy") return WEIGHTS.torchEnergy;
    if (roll.name === ALL_RESIST) return WEIGHTS.torchResistances;
    if ((RESISTS as readonly string[]).includes(roll.name)) return WEIGHTS.torchResistances / Math.max(1, resistCount);
  }
  if (roll.name === "item_lightradius") return WEIGHTS.lightRadius;
  return WEIGHTS.other;
}

function searched(roll: Roll, affixSearch: AffixSearch): boolean {
  return affixSearch.keys.some((key) => {
    const names = namesOf(key);
    return names.includes(roll.name) || (roll.name === ALL_RESIST && RESISTS.some((resist) => names.includes(resist)));
  });
}

const rollValuesText = (rolls: readonly Roll[]) =>
  rolls
    .map((roll) => JSON.stringify(roll.observedValues.length > 0 ? roll.observedValues : [roll.observedValue]))
    .sort()
    .join("; ");

export function compareMarketItems(
  own: InventoryItem,
  other: InventoryItem,
  ownRolls: readonly Roll[],
  otherRolls: readonly Roll[],
  keyMatch: boolean,
  affixSearch?: AffixSearch,
): MarketComparison {
  let eligible = true;
  let distance = 0;
  const found: Difference[] = [];
  const warnings: string[] = [];

  const add = (key: string, label: string, ownText: string, otherText: string, impact: Impact, penalty: number, excludes: boolean) => {
    found.push({ key, label: cut(label), own: cut(ownText), other: cut(otherText), impact });
    distance += penalty;
    if (excludes) eligible = false;
  };

  if (isMagicGrandCharm(own)) {
    const ownTree = inventorySkillerTree(own);
    const otherTree = inventorySkillerTree(other);
    if (ownTree === null || ownTree !== otherTree) {
      add("skiller-tree", "Skill tree", skillTreeLabel(ownTree), skillTreeLabel(otherTree), "major", PENALTIES.skillTree, true);
    }
  }
  if (affixSearch !== undefined) {
    const missing = affixSearch.keys.filter((key) => !hasSearchAffix(other, key));
    const options = missing.length > 0 ? affixSearchOptions(own) : [];
    for (const key of missing) {
      const label = options.find((option) => option.key === key)?.label ?? key;
      add(`primary:${key}`, label, "Present", "Missing", "major", PENALTIES.searchedAffixMissing, true);
    }
  }
  if (own.baseCode !== other.baseCode) add("base", "Base item", own.baseCode, other.baseCode, "major", PENALTIES.base, true);
  if (own.quantity !== other.quantity) {
    add("quantity", "Quantity", valueText(own.quantity), valueText(other.quantity), "major", PENALTIES.quantity, true);
  }
  if (isRuneword(own) !== isRuneword(other)) {
    add("runeword", "Runeword", valueText(isRuneword(own)), valueText(isRuneword(other)), "major", PENALTIES.runeword, true);
  }
  const ownIdentified = own.raw.is_identified;
  const otherIdentified = other.raw.is_identified;
  if (typeof ownIdentified !== "boolean" || typeof otherIdentified !== "boolean") {
    add(
      "identified",
      "Identification state",
      identifiedText(ownIdentified),
      identifiedText(otherIdentified),
      "unknown",
      PENALTIES.identificationUnknown,
      false,
    );
    warnings.push(WARNINGS.identification);
  } else if (ownIdentified !== otherIdentified) {
    add("identified", "Identification state", valueText(ownIdentified), valueText(otherIdentified), "major", PENALTIES.identification, true);
  }
  const ownContents = socketContents(own);
  const otherContents = socketContents(other);
  if (ownContents === null || otherContents === null) {
    const text = (contents: string[] | null) => (contents === null ? UNKNOWN : contents.join(", "));
    add("socket-contents", "Socket contents", text(ownContents), text(otherContents), "unknown", PENALTIES.socketContents, true);
  } else if (JSON.stringify(ownContents) !== JSON.stringify(otherContents)) {
    const text = (contents: string[]) => (contents.length === 0 ? "Empty" : contents.join(", "));
    add("socket-contents", "Socket contents", text(ownContents), text(otherContents), "major", PENALTIES.socketContents, true);
  }
  const ownName = normalizeText(own.name);
  if (ownName === HELLFIRE_TORCH) {
    const ownClass = torchClass(ownRolls);
    const otherClass = torchClass(otherRolls);
    if (ownClass === null || otherClass === null || ownClass !== otherClass) {
      const impact = ownClass === null || otherClass === null ? "unknown" : "major";
      add("torch-class", "Torch class", valueText(ownClass), valueText(otherClass), impact, PENALTIES.torchClass, true);
    }
  }
  const attributeChecks = [
    ["ethereal", "Ethereal", PENALTIES.ethereal, own.attributes.ethereal, other.attributes.ethereal],
    ["corrupted", "Corrupted", PENALTIES.corrupted, own.attributes.corrupted, other.attributes.corrupted],
    ["desecrated", "Desecrated", PENALTIES.desecrated, own.attributes.desecration, other.attributes.desecration],
    ["sockets", "Sockets", PENALTIES.sockets, own.attributes.sockets, other.attributes.sockets],
  ] as const;
  for (const [key, label, penalty, ownValue, otherValue] of attributeChecks) {
    const absent = ownValue === undefined || otherValue === undefined;
    if (absent || ownValue !== otherValue) {
      add(key, label, valueText(ownValue), valueText(otherValue), absent ? "unknown" : "major", penalty, false);
    }
  }
  const ownCorruptions = [...(own.attributes.corruptionRolls ?? [])].sort();
  const otherCorruptions = [...(other.attributes.corruptionRolls ?? [])].sort();
  if (JSON.stringify(ownCorruptions) !== JSON.stringify(otherCorruptions)) {
    const text = (names: string[]) => (names.length === 0 ? "None recorded" : names.join(", "));
    add("corruptions", "Corruption modifiers", text(ownCorruptions), text(otherCorruptions), "major", PENALTIES.corruptions, false);
  }

  const repeated = [...new Set([...repeatedKeys(ownRolls), ...repeatedKeys(otherRolls)])].sort();
  for (const key of repeated) {
    const ownOfKey = ownRolls.filter((roll) => roll.key === key);
    const otherOfKey = otherRolls.filter((roll) => roll.key === key);
    const label = (ownOfKey[0] ?? otherOfKey[0])!.label;
    add(`duplicate:${key}`, label, rollValuesText(ownOfKey), rollValuesText(otherOfKey), "unknown", PENALTIES.repeatedKey, false);
    warnings.push(WARNINGS.repeated);
  }

  const repeatedSet = new Set(repeated);
  const ownMap = rollMap(ownRolls, repeatedSet);
  const otherMap = rollMap(otherRolls, repeatedSet);
  const ownGrouped = allResist(ownMap);
  const otherGrouped = allResist(otherMap);
  if (ownGrouped !== undefined && otherGrouped !== undefined) {
    groupResists(ownMap, ownGrouped);
    groupResists(otherMap, otherGrouped);
  }
  const keys = [...new Set([...ownMap.keys(), ...otherMap.keys()])].sort();
  const resistCount = RESISTS.filter((key) => ownMap.has(key) || otherMap.has(key)).length;
  if (keys.length === 0 && repeated.length === 0) {
    add("affixes", "Affix values", "Unavailable", "Unavailable", "unknown", PENALTIES.noAffixes, false);
    warnings.push(WARNINGS.noAffixes);
  }

  let rollDistance = 0;
  let totalWeight = 0;
  for (const key of keys) {
    const left = ownMap.get(key);
    const right = otherMap.get(key);
    const roll = (left ?? right)!;
    if (left !== undefined && right !== undefined && additionalComponents(left) !== additionalComponents(right)) {
      const text = (side: Roll) => (side.observedValues.length === 0 ? UNKNOWN : side.observedValues.join(" / "));
      add(`${key}:components`, `${roll.label} (complete values)`, text(left), text(right), "unknown", PENALTIES.components, false);
      warnings.push(WARNINGS.components);
    }
    let relevance = weight(roll, ownName, resistCount);
    if (affixSearch !== undefined && searched(roll, affixSearch)) relevance = Math.max(WEIGHTS.searched, relevance);
    totalWeight += relevance;

    const uncertain = left === undefined || right === undefined || left.uncertain || right.uncertain || left.value === null || right.value === null;
    const ownValue = left === undefined ? undefined : (left.value ?? left.observedValue);
    const otherValue = right === undefined ? undefined : (right.value ?? right.observedValue);
    const missing = ownValue === undefined || ownValue === null || otherValue === undefined || otherValue === null;
    const rangeUnverified = left?.rangeKind === "unverified" || right?.rangeKind === "unverified";
    const bounded = [left, right].filter((side): side is Roll => side?.min !== undefined && side.max !== undefined);
    const low = Math.min(...bounded.map((side) => side.min!));
    const high = Math.max(...bounded.map((side) => side.max!));
    const width = bounded.length > 0 && !rangeUnverified && high > low ? high - low : Math.max(1, Math.abs(ownValue ?? 0), Math.abs(otherValue ?? 0));
    const delta = missing ? 1 : Math.min(1, Math.abs(ownValue - otherValue) / width);
    rollDistance += relevance * Math.max(delta, uncertain ? UNCERTAIN_DELTA : 0);
    if (uncertain || rangeUnverified || ownValue !== otherValue) {
      const impact: Impact = uncertain || rangeUnverified ? "unknown" : roll.important || delta > MAJOR_DELTA ? "major" : "minor";
      found.push({ key, label: cut(roll.label), own: valueText(ownValue), other: valueText(otherValue), impact });
    }
    if (uncertain) warnings.push(WARNINGS.uncertain);
    if (rangeUnverified) warnings.push(WARNINGS.unverified);
  }
  if (totalWeight > 0) distance += rollDistance / totalWeight;
  distance = Math.floor(distance * DISTANCE_SCALE + 0.5) / DISTANCE_SCALE;

  if (found.length > DIFFERENCES_MAX) {
    found.length = DIFFERENCES_MAX;
    warnings.push(WARNINGS.capped);
  }
  return {
    eligible,
    distance,
    tier: affixSearch !== undefined || keyMatch ? 0 : 1,
    differences: found,
    warnings: [...new Set(warnings)],
  };
}

function identifiedText(value: unknown): string {
  return typeof value === "boolean" ? String(value) : UNKNOWN;
}

// Selection.

type Ask = Pick<Comparable, "amount" | "currency">;
type Candidate = Pick<Comparable, "id" | "amount" | "currency" | "matches" | "comparison">;

const CURRENCIES = ["HR", "WSS"] as const;
const BAND = 0.15;
const BAND_MAX = 5;
const SUFFICIENT_COUNT = 3;
const HIGH_COUNT = 10;
const enCollator = lazy(() => new Intl.Collator("en"));

export function summarizeMarketAsks(rows: readonly Ask[]): MarketPriceSummary[] {
  return CURRENCIES.flatMap((currency) => {
    const amounts = rows
      .filter((row) => row.currency === currency && row.amount !== undefined)
      .map((row) => row.amount!)
      .sort((a, b) => a - b);
    if (amounts.length === 0) return [];
    const middle = Math.floor(amounts.length / 2);
    const median = amounts.length % 2 === 1 ? amounts[middle]! : amounts[middle - 1]! + (amounts[middle]! - amounts[middle - 1]!) / 2;
    return [{ currency, count: amounts.length, low: amounts[0]!, median, high: amounts[amounts.length - 1]! }];
  });
}

export function selectMarketValuation(listings: readonly Candidate[], truncated: boolean, affixSearch = false): Draft<MarketValuation> {
  const eligible = listings.filter((listing) => listing.comparison?.eligible === true && listing.amount !== undefined && listing.currency !== undefined);
  const tierZero = eligible.filter((listing) => listing.comparison!.tier === 0);
  const candidates = (tierZero.length > 0 ? tierZero : eligible).sort(
    (a, b) => a.comparison!.distance - b.comparison!.distance || enCollator().compare(a.id, b.id),
  );
  const exact = candidates.filter(({ comparison }) => comparison!.distance === 0 && comparison!.differences.length === 0 && comparison!.warnings.length === 0);
  let selected: Candidate[];
  if (exact.length > 0) selected = exact;
  else {
    const limit = (candidates[0]?.comparison!.distance ?? 0) + BAND;
    selected = candidates.filter((listing) => listing.comparison!.distance <= limit).slice(0, BAND_MAX);
  }
  const prices = summarizeMarketAsks(selected);
  const method = selected.length === 0 ? "none" : exact.length > 0 ? "exact" : "nearest";
  const material = selected.some(
    ({ comparison }) => comparison!.warnings.length > 0 || comparison!.differences.some((difference) => difference.impact !== "minor"),
  );
  const wide = prices.some((summary) => summary.high > 2 * summary.low);

  let confidence: MarketValuation["confidence"];
  if (selected.length === 0) confidence = "insufficient";
  else if (selected.length < SUFFICIENT_COUNT || material || wide) confidence = "low";
  else if (method === "exact" && selected.length >= HIGH_COUNT && !truncated) confidence = "high";
  else confidence = "medium";

  const reasons: string[] = [REASONS[method]];
  if (selected.length > 0 && selected.length < SUFFICIENT_COUNT) reasons.push(REASONS.sparse);
  if (material) reasons.push(REASONS.material);
  if (wide) reasons.push(REASONS.wide);
  if (truncated) reasons.push(REASONS.truncated);
  if (prices.length > 1) {
    reasons.push(REASONS.currencies);
    if (confidence === "high") confidence = "medium";
  }
  if (method === "nearest") reasons.push(REASONS.band);
  if (affixSearch) {
    if (selected.length > 0) confidence = "low";
    reasons.push(REASONS.affixSearch);
  }
  return {
    version: 2,
    method,
    confidence,
    reasons,
    selectedIds: selected.map((listing) => listing.id),
    prices,
    safeForCorruption: !affixSearch && selected.length > 0 && selected.every((listing) => listing.matches) && !material && prices.length === 1,
  };
}
