import { t } from "../../../i18n";
import type { InventoryItem, LedgerDocument } from "../lib/ledger/types";
import { surfacedAlerts, workspaceMetrics } from "../lib/workspace/workspace";
import { FilledText } from "./FilledText";

export interface WorkspaceOverviewProps {
  ledger: LedgerDocument | undefined;
  /** The alert line keeps its place while it is empty. */
  keepAlertPlace: boolean;
  onReview(item: InventoryItem): void;
}

/** The workspace's counts, and the line of its surfaced alerts with a review action for each item. */
export function WorkspaceOverview({ ledger, keepAlertPlace, onReview }: WorkspaceOverviewProps) {
  const alerts = surfacedAlerts(ledger);
  const metrics = workspaceMetrics(ledger, alerts);
  return (
    <>
      <section className="ov-metrics" aria-label={t("orvane:overview")}>
        {(
          [
            ["trackedItems", metrics.trackedItems],
            ["firstSeen", metrics.firstSeen],
            ["priceChecks", metrics.priceChecks],
            ["thresholdAlerts", metrics.thresholdAlerts],
          ] as const
        ).map(([key, value]) => (
          <div className="ov-metric" key={key}>
            <span>{t(`orvane:${key}`)}</span>
            <strong>{value}</strong>
            <i aria-hidden="true" />
          </div>
        ))}
      </section>
      <div className={alerts.length > 0 ? "ov-alert" : keepAlertPlace ? "ov-alert-place" : "ov-sr-only"} role="status">
        {alerts.length > 0 && (
          <>
            {t("orvane:alertMessage", { count: alerts.length })}
            {alerts.map(({ item }) => (
              <button type="button" key={item.id} onClick={() => onReview(item)}>
                <FilledText textKey="orvane:reviewAlert" name="name" value={item.name} />
              </button>
            ))}
          </>
        )}
      </div>
    </>
  );
}
