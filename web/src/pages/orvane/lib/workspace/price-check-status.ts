import { t } from "@/i18n";
import type { ValuationJob } from "../ledger/types";

/** Failures of one job that have a state text of their own. */
const CHECK_STATE_CODES: ReadonlySet<string> = new Set(["cooldown", "batchStopped"]);
/** Codes explained as failures of a market check. */
const CHECK_ERROR_CODES: ReadonlySet<string> = new Set(["cooldown", "batchStopped", "invalidMarketQuery", "invalidResponse"]);
/** Codes of the live connection, explained by its own texts. */
const CONNECTION_ERROR_CODES: ReadonlySet<string> = new Set([
  "requestFailed",
  "sessionExpired",
  "refused",
  "notReady",
  "signInExpired",
  "budget",
  "chooseAccount",
  "browserFailed",
  "notFound",
]);

/** The text key of a valuation job's state. */
export function priceCheckStateKey(job: Pick<ValuationJob, "state" | "error">): string {
  if (job.state === "failed" && job.error !== undefined && CHECK_STATE_CODES.has(job.error)) return `orvane:market.checkStates.${job.error}`;
  return `orvane:state.${job.state}`;
}

/** The state text of a valuation job. */
export function priceCheckStateLabel(job: Pick<ValuationJob, "state" | "error">): string {
  return t(priceCheckStateKey(job));
}

/** The text of a failure: a known code becomes its explanation, any other message stays as it is. */
export function priceCheckError(error: string): string {
  if (CHECK_ERROR_CODES.has(error)) return t(`orvane:market.checkErrors.${error}`);
  if (CONNECTION_ERROR_CODES.has(error)) return t(`orvane:manual.errors.${error}`);
  return error;
}
