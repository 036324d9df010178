// The scenario calculator of the corruption panel: what corrupting is worth under the values the user enters for
// each outcome category, weighted by the model's fixed odds. The market never supplies outcome values.
import type { CorruptionExclusion, CorruptionModel } from "./corruption-model";
import { suggestedListingPrice } from "../listings/listing-price";
import type { PriceEstimate } from "../ledger/types";
import { lazy } from "@/lib/lazy";

export type CorruptionCurrency = "WSS" | "HR";

export interface CorruptionAssumptions {
  readonly currency: CorruptionCurrency;
  readonly cleanValue: number | null;
  readonly shardCost: number | null;
  readonly brickValue: number | null;
  readonly modifierValue: number | null;
  readonly socketsValue: number | null;
}

export type CorruptionValueField = "cleanValue" | "shardCost" | "brickValue" | "modifierValue" | "socketsValue";
/** @public */
export type CorruptionField = CorruptionValueField | "currency";

export type CorruptionCalculation =
  | { readonly status: "unavailable"; readonly reason: CorruptionExclusion }
  | { readonly status: "incomplete"; readonly missing: readonly CorruptionField[]; readonly invalid: readonly CorruptionField[] }
  | {
      readonly status: "complete";
      readonly currency: CorruptionCurrency;
      readonly expectedGross: number;
      readonly netAfterCost: number;
      readonly deltaVsClean: number;
    };

/** A Worldstone Shard costs one WSS; in HR its cost is the user's to enter. */
const WSS_SHARD_COST = 1;
const DISPLAY_STEPS = 10_000;

const VALUE_FIELDS: readonly CorruptionValueField[] = ["cleanValue", "shardCost", "brickValue", "modifierValue", "socketsValue"];

const isAmount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

export function corruptionAssumptions(currency: CorruptionCurrency, cleanValue?: number): CorruptionAssumptions {
  return {
    currency,
    cleanValue: isAmount(cleanValue) ? cleanValue : null,
    shardCost: currency === "WSS" ? WSS_SHARD_COST : null,
    brickValue: null,
    modifierValue: null,
    socketsValue: null,
  };
}

/** The clean value needs the user's review when the closest listings differ in important or uncertain ways. */
export const cleanValueNeedsReview = (estimate: PriceEstimate): boolean => estimate.market?.valuation?.safeForCorruption === false;

/** The calculator's starting values for a saved check: the suggested ask seeds the clean value in its own currency. */
export function seedAssumptions(estimate: PriceEstimate): CorruptionAssumptions {
  const suggestion = cleanValueNeedsReview(estimate) ? null : suggestedListingPrice(estimate);
  const clean = suggestion !== null && suggestion.currency === estimate.currency ? suggestion.amount : undefined;
  return corruptionAssumptions(estimate.currency, clean);
}

/** The fields the model's outcomes need, in input order. */
export function requiredFields(probabilities: { readonly sockets: number }): CorruptionValueField[] {
  return VALUE_FIELDS.filter((field) => field !== "socketsValue" || probabilities.sockets > 0);
}

/** Rounded to four decimal places; a value too large to round this way is not a number to show. */
const roundForDisplay = (value: number): number => Math.round(value * DISPLAY_STEPS) / DISPLAY_STEPS;

export function calculateCorruptionExpectation(model: CorruptionModel, assumptions: CorruptionAssumptions): CorruptionCalculation {
  if (!model.eligible) return { status: "unavailable", reason: model.reason };
  const required = requiredFields(model.probabilities);
  const present = (field: CorruptionValueField) => assumptions[field] !== null && assumptions[field] !== undefined;
  const missing: CorruptionField[] = required.filter((field) => !present(field));
  const invalid: CorruptionField[] = required.filter((field) => present(field) && !isAmount(assumptions[field]));
  if (assumptions.currency !== "WSS" && assumptions.currency !== "HR") invalid.push("currency");
  if (missing.length > 0 || invalid.length > 0) return { status: "incomplete", missing, invalid };

  const { brick, modifier, sockets } = model.probabilities;
  const value = (field: CorruptionValueField) => assumptions[field] as number;
  const expectedGross = brick * value("brickValue") + modifier * value("modifierValue") + (sockets > 0 ? sockets * value("socketsValue") : 0);
  const netAfterCost = expectedGross - value("shardCost");
  const deltaVsClean = netAfterCost - value("cleanValue");
  // The shown figures are rounded first: a huge entry can overflow there even when the sum itself is finite.
  const figures = [expectedGross, netAfterCost, deltaVsClean];
  if (!figures.every((figure) => Number.isFinite(figure) && Number.isFinite(roundForDisplay(figure)))) {
    return { status: "incomplete", missing: [], invalid: required };
  }
  return { status: "complete", currency: assumptions.currency, expectedGross, netAfterCost, deltaVsClean };
}

const plain = lazy(() => new Intl.NumberFormat("en-US", { useGrouping: false, maximumFractionDigits: 4 }));

/** A calculator figure as a plain number: four decimal places at most, no grouping, a point and a hyphen-minus. */
export function plainFigure(value: number): string {
  const rounded = roundForDisplay(value);
  return plain().format(rounded === 0 ? 0 : rounded);
}
