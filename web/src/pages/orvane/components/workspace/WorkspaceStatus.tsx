import { useLayoutEffect, useRef } from "react";
import { isInsideHost } from "@/host/host";
import { t } from "@/i18n";
import { isOrvaneProfile } from "@/lib/orvane-profile";
import type { LedgerDocument, RealmKey } from "../../lib/ledger/types";
import { priceCheckError } from "../../lib/workspace/price-check-status";
import { useView } from "./keep-view";
import { RealmLine } from "./RealmLine";

export interface WorkspaceStatusProps {
  local: boolean;
  owner: RealmKey;
  ledger: LedgerDocument | undefined;
  /** The last operation's failure; empty when there is none. */
  error: string;
  /** Whole seconds of the market cooldown to announce; 0 when there is none to announce here. */
  cooldownSeconds: number;
  /** Counts the refused imports: the failure each one shows is brought wholly into sight. */
  refusals: number;
}

const NO_TIME = "—";

const localDateTime = (time: number) => new Date(time).toLocaleString();

/**
 * The lines above the workspace's counts: what the mode covers and where the ledger is kept, the owner
 * and its last snapshot, the last failure, the market cooldown and the sources' freshness.
 */
export function WorkspaceStatus({ local, owner, ledger, error, cooldownSeconds, refusals }: WorkspaceStatusProps) {
  const observedAt = ledger?.inventory.observedAt ?? 0;
  const view = useView();
  const failure = useRef<HTMLParagraphElement>(null);
  // The answer to the import the person chose, unless they look at the page below it.
  useLayoutEffect(() => {
    const shown = failure.current;
    if (refusals > 0 && shown && shown.getBoundingClientRect().bottom > 0) view.bringIntoSight(shown, "whole");
  }, [refusals, view]);
  return (
    <>
      <div className="ov-preview-note">
        <span aria-hidden="true">◇</span>
        <p>
          <strong>{local ? t("orvane:previewTitle") : t("orvane:manual.coverageTitle")}</strong>{" "}
          {local ? t("orvane:previewNotice") : t("orvane:manual.coverageNotice")}
        </p>
        <small>{isOrvaneProfile() && isInsideHost() ? t("orvane:sqlite") : t("orvane:volatile")}</small>
      </div>
      <div className="ov-realm">
        <span>
          ● <RealmLine realm={owner} />
        </span>
        <span>
          {t("orvane:lastSnapshot")} {observedAt > 0 ? localDateTime(observedAt) : NO_TIME}
        </span>
      </div>
      {error !== "" && (
        <p ref={failure} className="ov-error" role="alert">
          {priceCheckError(error)}
        </p>
      )}
      {cooldownSeconds > 0 && (
        <p className="ov-notice" role="status">
          {t("orvane:market.cooldown", { seconds: cooldownSeconds })}
        </p>
      )}
      {ledger && (
        <details className="ov-source-status">
          <summary>{t("orvane:sourceFreshness")}</summary>
          {ledger.inventory.sources.map((source) => {
            const watermark = ledger.inventory.sourceWatermarks[source.id];
            return (
              <p key={source.id}>
                <bdi>{source.id}</bdi> · {t(`orvane:sourceStatus.${source.status}`)} ·{" "}
                {t("orvane:sourceLastSuccess", { time: watermark === undefined ? NO_TIME : localDateTime(watermark) })}
              </p>
            );
          })}
        </details>
      )}
    </>
  );
}
