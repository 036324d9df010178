import type { PriceEstimate, ValuationJob } from "./types";

export function isActiveJob(job: ValuationJob): boolean {
  return job.state === "queued" || job.state === "running";
}

/** An estimate's figures: everything but its market evidence. */
export function estimateFigures(estimate: PriceEstimate): PriceEstimate {
  if (estimate.market === undefined) return estimate;
  const { market: _evidence, ...figures } = estimate;
  return figures;
}
