import { useEffect, useMemo, useState, type ReactNode } from "react";
import { t } from "../../i18n";
import { SAMPLE_SNAPSHOTS } from "./fixtures/session";
import type { ManualListingProvider, QueuedListing } from "./lib/live-connection";
import { demoRealm, initialRealm } from "./lib/local-realm";
import { openOrvaneRepository } from "./lib/native-repository";
import type { OrvaneMode } from "./lib/orvane-controller";
import type { OrvaneRepository } from "./lib/repository";
import { parseSnapshot } from "./lib/snapshot-import";
import type { LedgerDocument, PriceProvider, RealmKey } from "./lib/types";
import { realmKey } from "./lib/types";
import { useOrvane } from "./use-orvane";

export interface OrvanePageProps {
  repository?: OrvaneRepository;
  realm?: RealmKey;
  provider?: PriceProvider;
  connection?: ReactNode;
  refreshVersion?: number;
  mode?: OrvaneMode;
  liveBusy?: boolean;
  listingProvider?: ManualListingProvider;
  listingQueue?: readonly QueuedListing[];
  listingQueueReadyAt?: number;
  marketCooldownUntil?: number;
}

/** 1 + the index of the last sample the ledger has seen, 0 before the first. */
function nextSampleIndex(document: LedgerDocument | undefined): number {
  if (!document) return 0;
  const seen = new Set([...document.snapshots.map((snapshot) => snapshot.id), document.inventory.snapshotId]);
  let next = 0;
  SAMPLE_SNAPSHOTS.forEach((sample, index) => {
    if (seen.has((sample as { id: string }).id)) next = index + 1;
  });
  return next;
}

function sampleLabel(next: number): string {
  if (next >= SAMPLE_SNAPSHOTS.length) return t("orvane:sampleComplete");
  return next > 0 ? t("orvane:nextSample") : t("orvane:loadSample");
}

/** The workspace of one realm's ledger. */
export function OrvanePage({ repository: givenRepository, realm, provider, connection, refreshVersion, mode = "local" }: OrvanePageProps) {
  const [localRealm] = useState(initialRealm);
  const owner = realm ?? localRealm;
  const ownerKey = realmKey(owner);
  // Made again only when the given repository or the owner changes.
  const repository = useMemo(() => givenRepository ?? openOrvaneRepository(owner), [givenRepository, ownerKey]);
  const { document, error, busy, controller, run, reload } = useOrvane(repository, owner, provider, mode);
  const local = mode === "local";
  const next = nextSampleIndex(document);

  useEffect(() => {
    reload().catch(() => undefined);
  }, [refreshVersion, reload]);

  function loadSample() {
    const sample = SAMPLE_SNAPSHOTS[next];
    if (sample === undefined) return;
    void run(async () => {
      if (ownerKey !== realmKey(demoRealm)) throw new Error(t("orvane:sampleRealmOnly"));
      await controller.importSnapshot(parseSnapshot(JSON.stringify(sample)));
    });
  }

  const items = document?.inventory.items.filter((item) => item.status !== "absent") ?? [];
  return (
    <main className="orvane-app">
      <header className="ov-header">
        <div className="ov-brand">
          <span className="ov-mark" aria-hidden="true">
            ◈
          </span>
          <div>
            <span className="ov-eyebrow">ZARN</span>
            <h1>{t("orvane:title")}</h1>
          </div>
        </div>
        <span className="ov-badge success">● {local ? t("orvane:localMode") : t("orvane:manual.readOnly")}</span>
      </header>
      <div className="ov-content">
        {connection}
        <section className="ov-intro">
          <div>
            <span className="ov-eyebrow">{t("orvane:workshop")}</span>
            <h2>{t("orvane:headline")}</h2>
            <p>{t("orvane:description")}</p>
          </div>
          {local && ownerKey === realmKey(demoRealm) && (
            <div className="ov-import-actions">
              <button type="button" onClick={loadSample} disabled={busy || !document || next >= SAMPLE_SNAPSHOTS.length}>
                {sampleLabel(next)}
              </button>
            </div>
          )}
        </section>
        <div className="ov-realm">
          <span>
            ● {owner.account} · {t("orvane:season", { season: owner.seasonId })} · {owner.hardcore ? t("orvane:hardcore") : t("orvane:softcore")} ·{" "}
            {owner.ladder ? t("orvane:ladder") : t("orvane:nonLadder")}
          </span>
        </div>
        {error !== "" && (
          <p className="ov-error" role="alert">
            {error}
          </p>
        )}
        <section className="ov-panel">
          {items.length === 0 ? (
            <p className="ov-empty">{t("orvane:noItems")}</p>
          ) : (
            <p className="ov-empty">
              {t("orvane:trackedItems")}: {items.length}
            </p>
          )}
        </section>
        <footer className="ov-footer">
          <span>{t("orvane:footer")}</span>
          <span>{t("orvane:manualTrade")}</span>
        </footer>
      </div>
    </main>
  );
}
