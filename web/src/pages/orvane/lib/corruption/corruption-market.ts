// What the asking prices saved with a market check say about corrupting one item: per currency, the clean
// and corrupted cohorts of compatible listings, one target per corruption signature, and a median interval.
// Listings are chosen by how close their natural rolls are to the item's, never by their price.
import { z } from "zod";
import { cubeCorruptions } from "@/game/tables/cube-corruptions";
import { corruptionNamesForRoll } from "@/game/rules/corruptions";
import { corruptionModel, normalise, recordView } from "./corruption-model";
import { corruptionTargets } from "./corruption-targets";
import { inspectItemRolls, type ItemRoll } from "../rolls/item-rolls";
import { summarizeMarketAsks } from "../market/market-comparison";
import { estimateMedianPosterior, type MedianPosterior } from "./median-posterior";
import type { Comparable, InventoryItem, MarketComparison, PriceEstimate } from "../ledger/types";
import { lazy, lazySet } from "@/lib/lazy";

type Currency = "WSS" | "HR";
/** @public */
export type Outcome = "clean" | "modifier" | "sockets";
/** @public */
export type CorruptionMarketReason = "sparse" | "uncertain" | "material" | "wide" | "stale" | "truncated" | "affix-search" | "missing-outcome";

export interface CorruptionMarketCohort {
  readonly count: number;
  readonly low: number;
  readonly median: number;
  readonly high: number;
  readonly confidence: "high" | "medium" | "low";
  readonly reasons: readonly CorruptionMarketReason[];
  readonly selectedIds: readonly string[];
  readonly posterior?: MedianPosterior;
}

export interface CorruptionMarketTarget {
  readonly key: string;
  readonly corruptionRolls: readonly string[];
  readonly sockets?: number;
  readonly cohort: CorruptionMarketCohort;
  readonly premium?: number;
}

export interface CorruptionCurrencySummary {
  readonly currency: Currency;
  readonly clean?: CorruptionMarketCohort;
  readonly corrupted?: CorruptionMarketCohort;
  readonly modifier?: CorruptionMarketCohort;
  readonly sockets?: CorruptionMarketCohort;
  readonly targets: readonly CorruptionMarketTarget[];
  readonly breakEvenSurvivor?: number;
}

export interface CorruptionMarketSummary {
  readonly currencies: readonly CorruptionCurrencySummary[];
  readonly excludedCount: number;
  readonly fetchedAt: number;
}

export interface Candidate {
  readonly listing: Comparable;
  readonly outcome: Outcome;
  readonly distance: number;
  readonly uncertain: boolean;
  readonly material: boolean;
}

/** @public */
export const DAY = 86_400_000;
const CURRENCIES: readonly Currency[] = ["WSS", "HR"];
/** Difference keys a corruption is expected to change. @public */
export const EXPECTED_STATE: ReadonlySet<string> = new Set(["corrupted", "corruptions", "sockets"]);
/** Roll names that are no natural affix. @public */
export const META_STATS: ReadonlySet<string> = new Set(["quantity", "corrupted", "desecrated", "item_numsockets"]);
/** A saved difference with one of these keys excludes the listing: they never pass as a free upgrade. */
const STRUCTURAL_KEYS: ReadonlySet<string> = new Set(["socket-contents", "identified", "quantity", "runeword", "base", "ethereal", "desecrated"]);
const DISTANCE_BAND = 0.15;
const IMPORTANT_WEIGHT = 4;
const LIGHT_RADIUS = "item_lightradius";
const LIGHT_RADIUS_WEIGHT = 0.1;
const UNKNOWN_FLOOR = 0.5;
const ALL_RESIST_KEY = "all-resist";
const ALL_RESIST_ROLL = "fireresist";
const SOCKETS_CORRUPTION = "item_numsockets";
const MAX_SOCKETS = 6;
const SPARSE_BELOW = 3;
const HIGH_CONFIDENCE_ROWS = 10;
const WIDE_RATIO = 2;
/** One WSS shard is spent on each corruption. */
const SHARD_COST = 1;
const NAMED_QUALITIES: ReadonlySet<string> = new Set(["unique", "set"]);
/** Reasons that do not lower a cohort's confidence to low. */
const MILD_REASONS: ReadonlySet<CorruptionMarketReason> = new Set(["truncated", "missing-outcome"]);
const REASON_ORDER: readonly CorruptionMarketReason[] = ["sparse", "uncertain", "material", "wide", "stale", "truncated", "affix-search", "missing-outcome"];
const UNCERTAIN_ROLLS_WARNING = "Some natural affix rolls are uncertain; available observed totals are shown and do not count as exact matches.";

const english = lazy(() => new Intl.Collator("en"));

/** Every market name a cube corruption can give; the map corruptions give none. */
export const knownCorruptions: ReadonlySet<string> = lazySet(() => new Set(cubeCorruptions.flatMap((row) => corruptionNamesForRoll(row.key) ?? [])));

const socketCount = z.number().int().min(0).max(MAX_SOCKETS);
const variantSchema = z.object({
  baseCode: z.string(),
  quantity: z.literal(1),
  identified: z.literal(true),
  runeword: z.literal(false),
  ethereal: z.boolean(),
  corrupted: z.boolean(),
  desecrated: z.literal(false),
  sockets: socketCount,
  occupiedSockets: socketCount,
  socketContents: z.array(z.string()).max(MAX_SOCKETS),
  corruptionRolls: z.array(z.string()).max(100),
  skills: z.array(z.tuple([z.string(), z.number().nullable()])).max(200),
});
type Variant = z.output<typeof variantSchema>;

/** The listing's saved variant, or none when its group key is no JSON or does not match. */
function readVariant(listing: Comparable): Variant | undefined {
  try {
    const parsed = variantSchema.safeParse(JSON.parse(listing.groupKey));
    return parsed.success ? parsed.data : undefined;
  } catch {
    return undefined;
  }
}

/** Two name lists hold the same names the same number of times, in any order. */
function sameNames(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  const sortedB = [...b].sort();
  return [...a].sort().every((name, i) => name === sortedB[i]);
}

/** The listing's corruption names, sorted, and its socket count, as compact JSON. */
export const outcomeKey = (listing: Comparable): string => JSON.stringify([[...listing.corruptionRolls].sort(), listing.sockets]);

function outcomeOf(listing: Comparable, ownSockets: number, canAddSockets: boolean): Outcome | undefined {
  const names = listing.corruptionRolls;
  if (!listing.corrupted) return names.length === 0 && listing.sockets === ownSockets ? "clean" : undefined;
  if (names.length === 0 || names.some((name) => !knownCorruptions.has(name))) return undefined;
  if (names.includes(SOCKETS_CORRUPTION)) {
    return canAddSockets && names.length === 1 && listing.sockets >= 1 && listing.sockets <= MAX_SOCKETS ? "sockets" : undefined;
  }
  return listing.sockets === ownSockets ? "modifier" : undefined;
}

const naturalRollsOf = (rolls: readonly ItemRoll[]) => rolls.filter((roll) => !META_STATS.has(roll.name));

const weightOf = (roll: ItemRoll | undefined) =>
  roll === undefined ? 1 : roll.important ? IMPORTANT_WEIGHT : roll.name === LIGHT_RADIUS ? LIGHT_RADIUS_WEIGHT : 1;

type Difference = MarketComparison["differences"][number];

/** The natural-roll distance on a scale the listing cannot change: the item's own natural rolls set it. */
export function naturalDistance(differences: readonly Difference[], ownRolls: readonly ItemRoll[]): number {
  const rolls = naturalRollsOf(ownRolls);
  const denominator = Math.max(
    1,
    rolls.reduce((sum, roll) => sum + weightOf(roll), 0),
  );
  let sum = 0;
  for (const difference of differences) {
    const roll =
      rolls.find((candidate) => candidate.key === difference.key) ??
      (difference.key === ALL_RESIST_KEY ? rolls.find((candidate) => candidate.name === ALL_RESIST_ROLL) : undefined);
    const own = Number(difference.own);
    const other = Number(difference.other);
    const measured = difference.own !== "" && difference.other !== "" && Number.isFinite(own) && Number.isFinite(other);
    let delta = 1;
    if (measured) {
      const ranged = roll !== undefined && roll.rangeKind !== "unverified" && roll.min !== undefined && roll.max !== undefined;
      const width = ranged && roll.max! > roll.min! ? roll.max! - roll.min! : Math.max(1, Math.abs(own), Math.abs(other));
      delta = Math.min(1, Math.abs(own - other) / width);
    }
    sum += weightOf(roll) * Math.max(delta, difference.impact === "unknown" ? UNKNOWN_FLOOR : 0);
  }
  return sum / denominator;
}

const byDistance = (a: Candidate, b: Candidate) => a.distance - b.distance || english().compare(a.listing.id, b.listing.id);

/** Per outcome key, the candidates within the distance band of the group's nearest, group after group. */
export function nearest(candidates: readonly Candidate[]): Candidate[] {
  const groups = new Map<string, Candidate[]>();
  for (const candidate of candidates) {
    const key = outcomeKey(candidate.listing);
    groups.set(key, [...(groups.get(key) ?? []), candidate]);
  }
  return [...groups.values()].flatMap((group) => {
    const sorted = [...group].sort(byDistance);
    const limit = sorted[0]!.distance + DISTANCE_BAND;
    return sorted.filter((candidate) => candidate.distance <= limit);
  });
}

interface Own {
  readonly item: InventoryItem;
  readonly ethereal: boolean;
  readonly sockets: number;
  readonly canAddSockets: boolean;
  readonly socketMaximum: number | undefined;
  readonly rolls: readonly ItemRoll[];
  readonly rollsUnknown: boolean;
  readonly skills: readonly ItemRoll[];
  readonly named: boolean;
}

function skillsAgree(variant: Variant, listing: Comparable, ownSkills: readonly ItemRoll[]): boolean {
  const theirs = new Map(variant.skills);
  for (const skill of ownSkills) {
    if (!theirs.has(skill.key)) return false;
    const value = theirs.get(skill.key);
    if (skill.value !== null && value !== null && value !== undefined && skill.value !== value) return false;
  }
  const mine = new Set(ownSkills.map((skill) => skill.key));
  return variant.skills.every(([key, value]) => mine.has(key) || (value === null && listing.corruptionRolls.includes(key)));
}

function candidateOf(listing: Comparable, own: Own): Candidate | undefined {
  const { comparison } = listing;
  if (comparison === undefined || !comparison.eligible) return undefined;
  const variant = readVariant(listing);
  if (variant === undefined) return undefined;
  if (listing.amount === undefined || !Number.isFinite(listing.amount) || listing.amount <= 0 || listing.currency === undefined) {
    return undefined;
  }
  const item = own.item;
  if (listing.baseCode !== item.baseCode || normalise(listing.quality) !== normalise(item.attributes.quality)) return undefined;
  if (own.named && normalise(listing.name) !== normalise(item.name)) return undefined;
  if (listing.ethereal !== own.ethereal || listing.desecrated) return undefined;
  const agrees =
    variant.baseCode === listing.baseCode &&
    variant.ethereal === listing.ethereal &&
    variant.corrupted === listing.corrupted &&
    variant.sockets === listing.sockets &&
    variant.occupiedSockets === variant.socketContents.length &&
    sameNames(variant.corruptionRolls, listing.corruptionRolls);
  if (!agrees) return undefined;
  const outcome = outcomeOf(listing, own.sockets, own.canAddSockets);
  if (outcome === undefined) return undefined;
  if (outcome === "sockets" && own.socketMaximum !== undefined && listing.sockets > own.socketMaximum) return undefined;
  if (comparison.differences.some((difference) => STRUCTURAL_KEYS.has(difference.key))) return undefined;
  if (!skillsAgree(variant, listing, own.skills)) return undefined;

  const added = (key: string) => listing.corruptionRolls.includes(key) && !own.rolls.some((roll) => roll.key === key || roll.name === key);
  const natural = comparison.differences.filter((difference) => !EXPECTED_STATE.has(difference.key) && !added(difference.key));
  const rollsUnknown = own.rollsUnknown || natural.some((difference) => difference.impact === "unknown");
  const warnings = comparison.warnings.filter((warning) => rollsUnknown || warning !== UNCERTAIN_ROLLS_WARNING);
  return {
    listing,
    outcome,
    distance: naturalDistance(
      natural.filter((difference) => !listing.corruptionRolls.includes(difference.key)),
      own.rolls,
    ),
    uncertain: rollsUnknown || warnings.length > 0,
    material: natural.some((difference) => difference.impact === "major"),
  };
}

function ownFacts(item: InventoryItem, seasonId: string, canAddSockets: boolean): Own | undefined {
  const attributes = recordView(item.attributes);
  const raw = recordView(item.raw);
  const ethereal = attributes["ethereal"] !== undefined ? attributes["ethereal"] : raw["is_ethereal"];
  if (typeof ethereal !== "boolean") return undefined;
  if (typeof raw["is_ethereal"] === "boolean" && raw["is_ethereal"] !== ethereal) return undefined;
  const sockets = (attributes["sockets"] !== undefined ? attributes["sockets"] : raw["socket_count"]) as number;
  const rolls = inspectItemRolls(item, seasonId);
  const natural = naturalRollsOf(rolls);
  return {
    item,
    ethereal,
    sockets,
    canAddSockets,
    socketMaximum: corruptionTargets(item, seasonId).socketMaximum,
    rolls,
    rollsUnknown: natural.length === 0 || natural.some((roll) => roll.uncertain || roll.value === null),
    skills: rolls.filter((roll) => roll.important),
    named: typeof item.attributes.quality === "string" && NAMED_QUALITIES.has(normalise(item.attributes.quality)),
  };
}

interface CohortContext {
  readonly stale: boolean;
  readonly truncated: boolean;
  readonly broad: boolean;
  readonly used: Set<string>;
}

interface Pooled {
  readonly modifierRows: number;
  readonly socketRows: number;
  readonly canAddSockets: boolean;
}

function cohortOf(rows: readonly Candidate[], context: CohortContext, pooled?: Pooled): CorruptionMarketCohort | undefined {
  const prices = summarizeMarketAsks(rows.map((row) => row.listing))[0];
  if (prices === undefined) return undefined;
  const { count, low, median, high } = prices;
  const present = new Set<CorruptionMarketReason>();
  if (count < SPARSE_BELOW) present.add("sparse");
  if (rows.some((row) => row.uncertain)) present.add("uncertain");
  if (rows.some((row) => row.material)) present.add("material");
  if (high > WIDE_RATIO * low) present.add("wide");
  if (context.stale) present.add("stale");
  if (context.truncated) present.add("truncated");
  if (context.broad) present.add("affix-search");
  if (pooled && (pooled.modifierRows === 0 || (pooled.canAddSockets && pooled.socketRows === 0))) present.add("missing-outcome");
  const reasons = REASON_ORDER.filter((reason) => present.has(reason));
  const lowered = reasons.some((reason) => !MILD_REASONS.has(reason));
  const confidence = lowered ? "low" : count >= HIGH_CONFIDENCE_ROWS && reasons.length === 0 ? "high" : "medium";
  const selectedIds = rows.map((row) => row.listing.id).sort();
  for (const id of selectedIds) context.used.add(id);
  const posterior = estimateMedianPosterior(rows.map((row) => row.listing.amount!));
  return { count, low, median, high, confidence, reasons, selectedIds, ...(posterior ? { posterior } : {}) };
}

function targetsOf(corrupted: readonly Candidate[], clean: CorruptionMarketCohort | undefined, context: CohortContext) {
  const groups = new Map<string, Candidate[]>();
  for (const row of corrupted) {
    const key = outcomeKey(row.listing);
    groups.set(key, [...(groups.get(key) ?? []), row]);
  }
  const targets: CorruptionMarketTarget[] = [];
  for (const [key, rows] of groups) {
    const cohort = cohortOf(rows, context)!;
    const first = rows[0]!;
    targets.push({
      key,
      corruptionRolls: [...first.listing.corruptionRolls].sort(),
      ...(first.outcome === "sockets" ? { sockets: first.listing.sockets } : {}),
      cohort,
      ...(clean ? { premium: cohort.median - clean.median } : {}),
    });
  }
  const sizeClass = (target: CorruptionMarketTarget) => (target.cohort.count >= SPARSE_BELOW ? 0 : 1);
  return targets.sort((a, b) => sizeClass(a) - sizeClass(b) || b.cohort.median - a.cohort.median || english().compare(a.key, b.key));
}

export function summarizeCorruptionMarket(item: InventoryItem, estimate: PriceEstimate, seasonId: string, now: number = Date.now()): CorruptionMarketSummary {
  const market = estimate.market;
  const unchanged: CorruptionMarketSummary = {
    currencies: [],
    excludedCount: market?.listings.length ?? 0,
    fetchedAt: estimate.fetchedAt,
  };
  const model = corruptionModel(item, seasonId);
  if (!model.eligible || market === undefined) return unchanged;
  const canAddSockets = model.socketMode === "can-add";
  const own = ownFacts(item, seasonId, canAddSockets);
  if (own === undefined) return unchanged;

  const seen = new Set<string>();
  const candidates: Candidate[] = [];
  for (const listing of market.listings) {
    if (seen.has(listing.id)) continue;
    seen.add(listing.id);
    const candidate = candidateOf(listing, own);
    if (candidate) candidates.push(candidate);
  }

  const context: CohortContext = {
    stale: !Number.isFinite(now) || estimate.fetchedAt > now || now - estimate.fetchedAt > DAY,
    truncated: market.truncated,
    broad: !own.named || market.affixSearch !== undefined,
    used: new Set(),
  };
  const currencies: CorruptionCurrencySummary[] = [];
  for (const currency of CURRENCIES) {
    const inCurrency = candidates.filter((candidate) => candidate.listing.currency === currency);
    const rowsOf = (outcome: Outcome) => nearest(inCurrency.filter((candidate) => candidate.outcome === outcome));
    const cleanRows = rowsOf("clean");
    const modifierRows = rowsOf("modifier");
    const socketRows = rowsOf("sockets");
    const corruptedRows = [...modifierRows, ...socketRows];
    if (cleanRows.length === 0 && corruptedRows.length === 0) continue;
    const clean = cohortOf(cleanRows, context);
    const targets = targetsOf(corruptedRows, clean, context);
    const pooled = { modifierRows: modifierRows.length, socketRows: socketRows.length, canAddSockets };
    const corrupted = cohortOf(corruptedRows, context, pooled);
    const modifier = cohortOf(modifierRows, context);
    const sockets = cohortOf(socketRows, context);
    const breakEven = clean && currency === "WSS" ? (clean.median + SHARD_COST) / (1 - model.probabilities.brick) : undefined;
    currencies.push({
      currency,
      ...(clean ? { clean } : {}),
      ...(corrupted ? { corrupted } : {}),
      ...(modifier ? { modifier } : {}),
      ...(sockets ? { sockets } : {}),
      targets,
      ...(breakEven !== undefined && Number.isFinite(breakEven) ? { breakEvenSurvivor: breakEven } : {}),
    });
  }
  return { ...unchanged, currencies, excludedCount: market.listings.length - context.used.size };
}
