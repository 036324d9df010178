import { useMemo } from "react";
import { t } from "@/i18n";
import { priceCheckError, priceCheckStateLabel } from "../../lib/workspace/price-check-status";
import { itemWithId, valuationOfJob } from "../../lib/workspace/workspace";
import type { LedgerDocument, PriceEstimate, ValuationJob } from "../../lib/ledger/types";
import { ListGap } from "../ListGap";
import { useRowWindow } from "../use-row-window";

export interface WorkspaceChecksProps {
  ledger: LedgerDocument;
  onView(job: ValuationJob, name: string, estimate: PriceEstimate): void;
  onCancel(job: ValuationJob): void;
}

const REASON_SEPARATOR = " · ";

/** The saved estimate of a check: the ledger's valuation keeps the market evidence a settled job drops. */
function jobEstimate(ledger: LedgerDocument, job: ValuationJob): PriceEstimate | undefined {
  return valuationOfJob(ledger, job.id)?.estimate ?? job.estimate;
}

/** Every price check of the ledger, oldest first; only the entries near the viewport are in the page. */
export function WorkspaceChecks({ ledger, onView, onCancel }: WorkspaceChecksProps) {
  const keys = useMemo(() => ledger.jobs.map((job) => job.id), [ledger.jobs]);
  const { parts, list, onFocus } = useRowWindow<HTMLDivElement>(keys);
  if (ledger.jobs.length === 0) return <p className="ov-empty">{t("orvane:noChecks")}</p>;
  const entry = (job: ValuationJob) => {
    const name = itemWithId(ledger, job.request.itemId)?.name ?? "";
    const estimate = jobEstimate(ledger, job);
    const line = job.error !== undefined ? priceCheckError(job.error) : estimate ? estimate.reasons.join(REASON_SEPARATOR) : job.request.config.window;
    return (
      <article key={job.id}>
        <div>
          <strong>
            <bdi>{name}</bdi>
          </strong>
          <p>{line}</p>
        </div>
        <span className="ov-badge">{priceCheckStateLabel(job)}</span>
        {estimate && (
          <button type="button" onClick={() => onView(job, name || t("orvane:item"), estimate)}>
            {t("orvane:market.view")}
          </button>
        )}
        {(job.state === "queued" || job.state === "running") && (
          <button type="button" onClick={() => onCancel(job)}>
            {t("orvane:cancel")}
          </button>
        )}
      </article>
    );
  };
  return (
    <div className="ov-list" ref={list} onFocus={onFocus}>
      {parts.flatMap((part) => ("gap" in part ? [<ListGap key={`gap-${part.from}`} height={part.gap} />] : ledger.jobs.slice(part.start, part.end).map(entry)))}
    </div>
  );
}
