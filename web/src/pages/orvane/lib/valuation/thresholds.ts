import type { PriceEstimate, Threshold } from "../ledger/types";

/** Fewer asks than this leave an estimate for the user to review. */
const THRESHOLD_MIN_SAMPLES = 10;

export type ThresholdVerdict = "alert" | "below" | "review";

/** Compares the lower end of a sure estimate with the threshold; anything it cannot judge is review. */
export function evaluateThreshold(estimate: PriceEstimate, threshold: Threshold): ThresholdVerdict {
  const { low, high } = estimate;
  const sure =
    estimate.status === "priced" &&
    estimate.confidence === "sufficient" &&
    (estimate.samples ?? 0) >= THRESHOLD_MIN_SAMPLES &&
    low !== undefined &&
    Number.isFinite(low) &&
    low >= 0 &&
    (high === undefined || high >= low);
  if (!sure || estimate.currency !== threshold.currency) return "review";
  return low >= threshold.value ? "alert" : "below";
}
