import * as Popover from "@radix-ui/react-popover";
import { useRef, useState } from "react";
import { t } from "@/i18n";
import type { InventoryItem, LedgerDocument } from "../../lib/ledger/types";
import { surfacedAlerts, workspaceMetrics, type SurfacedAlert } from "../../lib/workspace/workspace";
import { FilledText } from "../FilledText";

export interface WorkspaceOverviewProps {
  ledger: LedgerDocument | undefined;
  onReview(item: InventoryItem): void;
}

/** Keeps the alerts' list clear of the window's edges. */
const EDGE_PX = 8;
const GAP_PX = 6;

/**
 * The threshold alerts' count, which opens their list over the page: the alerts come with checks and
 * go as estimates age, and a line of them in the page would move everything below it each time.
 * While there are none it opens nothing. Reviewing an alert leaves the focus with the count, where
 * the review's draft gives it back. The list is open only while the person has it open and it holds
 * alerts: when they go it closes for good, and alerts that come later do not open it again.
 */
function AlertsMetric({ alerts, onReview }: { alerts: readonly SurfacedAlert[]; onReview(item: InventoryItem): void }) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const some = alerts.length > 0;
  if (open && !some) setOpen(false);
  return (
    <Popover.Root open={open} onOpenChange={(next) => setOpen(next && some)}>
      <Popover.Trigger asChild>
        <button ref={trigger} type="button" className="ov-metric" aria-disabled={!some}>
          <span>{t("orvane:thresholdAlerts")}</span>
          <strong>{alerts.length}</strong>
          <i aria-hidden="true" />
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="orvane-app ov-alert-popover" align="end" sideOffset={GAP_PX} collisionPadding={EDGE_PX}>
          <div className="ov-alert">
            <p>{t("orvane:alertMessage", { count: alerts.length })}</p>
            {alerts.map(({ item }) => (
              <button
                type="button"
                key={item.id}
                onClick={() => {
                  trigger.current?.focus({ preventScroll: true });
                  setOpen(false);
                  onReview(item);
                }}
              >
                <FilledText textKey="orvane:reviewAlert" name="name" value={item.name} />
              </button>
            ))}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** The workspace's counts; the alerts' count opens their list with a review action for each item. */
export function WorkspaceOverview({ ledger, onReview }: WorkspaceOverviewProps) {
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
          ] as const
        ).map(([key, value]) => (
          <div className="ov-metric" key={key}>
            <span>{t(`orvane:${key}`)}</span>
            <strong>{value}</strong>
            <i aria-hidden="true" />
          </div>
        ))}
        <AlertsMetric alerts={alerts} onReview={onReview} />
      </section>
      <p className="ov-sr-only" role="status">
        {alerts.length > 0 && t("orvane:alertMessage", { count: alerts.length })}
      </p>
    </>
  );
}
