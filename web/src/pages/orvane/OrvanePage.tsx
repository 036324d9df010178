import { useEffect, useMemo, useState, type ReactNode } from "react";
import { t } from "../../i18n";
import { InventoryControls } from "./components/InventoryControls";
import { InventoryTable } from "./components/InventoryTable";
import { SAMPLE_SNAPSHOTS } from "./fixtures/session";
import { DEFAULT_INVENTORY_FILTERS, filterInventory, inventoryFilterOptions, type InventoryFilterState } from "./lib/inventory-filters";
import type { QueuedListing } from "./lib/listing-queue";
import type { ManualListingProvider } from "./lib/manual-listing-provider";
import { demoRealm, initialRealm } from "./lib/local-realm";
import { openOrvaneRepository } from "./lib/native-repository";
import type { OrvaneMode } from "./lib/orvane-controller";
import { priceCheckError } from "./lib/price-check-status";
import type { OrvaneRepository } from "./lib/repository";
import { parseSnapshot } from "./lib/snapshot-import";
import type { InventoryItem, LedgerDocument, PriceProvider, RealmKey } from "./lib/types";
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
export function OrvanePage({ repository: givenRepository, realm, provider, connection, refreshVersion, mode = "local", liveBusy = false }: OrvanePageProps) {
  const [localRealm] = useState(initialRealm);
  const owner = realm ?? localRealm;
  const ownerKey = realmKey(owner);
  // Made again only when the given repository or the owner changes.
  const repository = useMemo(() => givenRepository ?? openOrvaneRepository(owner), [givenRepository, ownerKey]);
  const { document, error, busy, controller, run, reload } = useOrvane(repository, owner, provider, mode);
  const local = mode === "local";
  const next = nextSampleIndex(document);
  const [filters, setFilters] = useState<InventoryFilterState>(DEFAULT_INVENTORY_FILTERS);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const visibleItems = useMemo(() => (document ? filterInventory(document, filters, selection) : []), [document, filters, selection]);
  const options = useMemo(() => (document ? inventoryFilterOptions(document) : { qualities: [], locations: [] }), [document]);
  const canPrice = local || provider !== undefined;
  const pricingBlocked = busy || liveBusy;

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

  function price(ids: readonly string[]) {
    void run(() => controller.price(ids, async () => void (await reload())));
  }

  const toggle = (id: string) => setSelection((ids) => (ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id]));
  const items = document?.inventory.items.filter((item) => item.status !== "absent") ?? [];
  const visibleIds = new Set(visibleItems.map((item) => item.id));
  const unselectedVisible = visibleItems.filter((item: InventoryItem) => item.status === "present" && !selection.includes(item.id));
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
            {priceCheckError(error)}
          </p>
        )}
        <section className="ov-panel ov-inventory-panel">
          <InventoryControls
            filters={filters}
            onChange={setFilters}
            qualities={options.qualities}
            locations={options.locations}
            visibleCount={visibleItems.length}
            totalCount={items.length}
            selectedCount={selection.length}
            hiddenSelectedCount={selection.filter((id) => !visibleIds.has(id)).length}
            canSelectVisible={unselectedVisible.length > 0}
            onSelectVisible={() => setSelection((ids) => [...ids, ...unselectedVisible.map((item) => item.id)])}
            onDeselectAll={() => setSelection([])}
          >
            {canPrice && (
              <button type="button" className="ov-primary" disabled={pricingBlocked || selection.length === 0} onClick={() => price(selection)}>
                {t("orvane:priceSelected")}
              </button>
            )}
          </InventoryControls>
          {document && (
            <InventoryTable
              document={document}
              visibleItems={visibleItems}
              selected={selection}
              onSelect={toggle}
              onPriceCheck={canPrice ? (item) => price([item.id]) : undefined}
              priceCheckBusy={pricingBlocked}
              onInspectPrice={() => undefined}
            />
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
