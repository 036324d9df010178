import { useDeferredValue, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { isInsideHost } from "../../host/host";
import { t } from "../../i18n";
import { isOrvaneProfile } from "../../lib/orvane-profile";
import { AffixSearchDialog } from "./components/AffixSearchDialog";
import { CreateListingDialog } from "./components/CreateListingDialog";
import { FilledText } from "./components/FilledText";
import { InventoryControls } from "./components/InventoryControls";
import { InventoryTable } from "./components/InventoryTable";
import { useKeptFocus } from "./components/keep-focus";
import { ListingPreview } from "./components/ListingPreview";
import { ListingQueuePanel } from "./components/ListingQueuePanel";
import { ListingsPanel } from "./components/ListingsPanel";
import { PriceResult } from "./components/PriceResult";
import { RealmLine } from "./components/RealmLine";
import { ThresholdSettings } from "./components/ThresholdSettings";
import { WorkspaceChecks } from "./components/WorkspaceChecks";
import { WorkspaceHistory } from "./components/WorkspaceHistory";
import { SAMPLE_SNAPSHOTS } from "./fixtures/session";
import { currencyLabel } from "./lib/workspace/currency-label";
import { DEFAULT_INVENTORY_FILTERS, filterInventory, inventoryFilterOptions, type InventoryFilterState } from "./lib/workspace/inventory-filters";
import type { QueuedListing } from "./lib/listings/listing-queue";
import type { ManualListingProvider } from "./lib/connection/manual-listing-provider";
import { demoRealm, initialRealm } from "./lib/inventory/local-realm";
import { openOrvaneRepository } from "./lib/ledger/native-repository";
import type { OrvaneMode } from "./lib/workspace/orvane-controller";
import { priceCheckError } from "./lib/workspace/price-check-status";
import type { OrvaneRepository } from "./lib/ledger/repository";
import type { PriceProvider, RealmKey } from "./lib/ledger/types";
import { realmKey } from "./lib/ledger/types";
import { groupedQuantity, keepPresent, surfacedAlerts, toggleId, trackedItems, workspaceMetrics } from "./lib/workspace/workspace";
import { useExpiryClock } from "./use-clocks";
import { useFocusReturns } from "./use-focus-returns";
import { useOrvane } from "./use-orvane";
import { usePriceCheck } from "./use-price-check";
import { useSnapshotImport } from "./use-snapshot-import";
import { useWorkspaceDialogs } from "./use-workspace-dialogs";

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

type Tab = "inventory" | "checks" | "listings" | "history";

const NO_QUEUE: readonly QueuedListing[] = [];
const NO_SELECTION: readonly string[] = [];
const OPEN_QUEUE_STATES: ReadonlySet<string> = new Set(["queued", "submitting"]);

const NO_TIME = "—";
const SNAPSHOT_FILE_TYPES = ".json,application/json";

function sampleLabel(next: number): string {
  if (next >= SAMPLE_SNAPSHOTS.length) return t("orvane:sampleComplete");
  return next > 0 ? t("orvane:nextSample") : t("orvane:loadSample");
}

const localDateTime = (time: number) => new Date(time).toLocaleString();

/** The workspace of one realm's ledger. */
export function OrvanePage({ realm, connection, mode = "local", ...workspace }: OrvanePageProps) {
  const [localRealm, setLocalRealm] = useState(initialRealm);
  // The owner key of an imported realm until its ledger is read: the import shows as working throughout.
  const [importedKey, setImportedKey] = useState<string>();
  // The import was chosen from its button with the focus there: the new owner's import button takes it.
  const [importFocused, setImportFocused] = useState(false);
  const [tab, setTab] = useState<Tab>("inventory");
  const owner = realm ?? localRealm;
  const ownerKey = realmKey(owner);
  const local = mode === "local";
  // The listings tab exists only with a listing provider: without one the page is back on the inventory.
  if (!workspace.listingProvider && tab === "listings") setTab("inventory");
  const main = useRef<HTMLElement>(null);
  useKeptFocus(main);

  return (
    <main ref={main} className="orvane-app">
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
        {/* The rest is the owner's: an import of another realm mounts it afresh, with an empty selection,
            the default filters and no dialog. The tab outlives the owner. */}
        <RealmWorkspace
          key={ownerKey}
          {...workspace}
          mode={mode}
          owner={owner}
          tab={tab}
          onTab={setTab}
          lastImported={importedKey === ownerKey}
          focusImport={importFocused && importedKey === ownerKey}
          onImported={(imported, focused) => {
            setImportedKey(realmKey(imported));
            setImportFocused(focused);
            setLocalRealm(imported);
          }}
        />
      </div>
    </main>
  );
}

interface RealmWorkspaceProps extends Omit<OrvanePageProps, "realm" | "connection" | "mode"> {
  mode: OrvaneMode;
  owner: RealmKey;
  tab: Tab;
  onTab(tab: Tab): void;
  /** The owner is the realm of the last imported file. */
  lastImported: boolean;
  /** The focus goes to the import button as the workspace mounts: the owner's file was imported from it. */
  focusImport?: boolean;
  /** A file's snapshot was committed: its realm becomes the local realm; focused, when chosen with the focus on the import button. */
  onImported(realm: RealmKey, focused: boolean): void;
}

/** One owner's part of the workspace, below the connection panel. */
function RealmWorkspace({
  owner,
  tab,
  onTab: setTab,
  lastImported,
  focusImport = false,
  onImported,
  repository: givenRepository,
  provider,
  refreshVersion,
  mode,
  liveBusy = false,
  listingProvider,
  listingQueue = NO_QUEUE,
  listingQueueReadyAt = 0,
  marketCooldownUntil = 0,
}: RealmWorkspaceProps) {
  const ownerKey = realmKey(owner);
  // The owner's one repository, the same object at every render: a new one starts a new controller.
  const repository = givenRepository ?? openOrvaneRepository(owner);
  const binding = useOrvane(repository, owner, provider, mode);
  const { ledger, error, busy, controller, run, reload } = binding;
  const local = mode === "local";
  const canPrice = local || provider !== undefined;
  const demo = ownerKey === realmKey(demoRealm);

  const [filters, setFilters] = useState<InventoryFilterState>(DEFAULT_INVENTORY_FILTERS);
  // The fields answer each keystroke at once; the table follows in a render that yields to input.
  const tableFilters = useDeferredValue(filters);
  const [selection, setSelection] = useState<readonly string[]>([]);
  // The sticky selection bar's height, which the rows' scroll margin clears.
  const [barHeight, setBarHeight] = useState(0);

  const { cooldownSeconds, pricingBlocked, ...check } = usePriceCheck(binding, liveBusy, marketCooldownUntil);
  useExpiryClock(ledger);
  const dialogs = useWorkspaceDialogs({ ownerKey, ledger, canPrice, listingProvider, check });
  const focus = useFocusReturns({ tab, setTab, focusImport, openDraft: dialogs.openDraft, closeDraft: dialogs.closeDraft, draftItem: dialogs.draft?.item });
  const snapshots = useSnapshotImport(binding, ownerKey, {
    onSampleLoaded: () => setSelection([]),
    onFileImported: (realm) => {
      onImported(realm, focus.chosenWithFocus());
      setSelection([]);
      dialogs.closeDraft();
    },
  });

  const importing = lastImported && ledger === undefined && error === "";
  const working = busy || importing;

  const items = useMemo(() => trackedItems(ledger), [ledger]);
  // The selection matters to the visible items only while the table shows selected items alone.
  const filterSelection = tableFilters.selectedOnly ? selection : NO_SELECTION;
  const visibleItems = useMemo(() => (ledger ? filterInventory(ledger, tableFilters, filterSelection) : []), [ledger, tableFilters, filterSelection]);
  const options = useMemo(() => (ledger ? inventoryFilterOptions(ledger) : { qualities: [], locations: [] }), [ledger]);
  const alerts = surfacedAlerts(ledger);
  const metrics = workspaceMetrics(ledger, alerts);
  const next = snapshots.nextSample;
  const currentQueue = useMemo(() => listingQueue.filter((entry) => realmKey(entry.realm) === ownerKey), [listingQueue, ownerKey]);

  useEffect(() => {
    if (ledger) setSelection((ids) => keepPresent(ids, ledger));
  }, [ledger]);

  useEffect(() => {
    if (refreshVersion !== undefined) reload().catch(() => undefined);
  }, [refreshVersion, reload]);

  const { hiddenSelected, unselectedVisible } = useMemo(() => {
    const visibleIds = new Set(visibleItems.map((item) => item.id));
    const selectedIds = new Set(selection);
    return {
      hiddenSelected: selection.filter((id) => !visibleIds.has(id)).length,
      unselectedVisible: visibleItems.filter((item) => item.status === "present" && !selectedIds.has(item.id)),
    };
  }, [visibleItems, selection]);
  const inventoryTab = tab === "inventory";
  const tabs: Tab[] = listingProvider ? ["inventory", "checks", "listings", "history"] : ["inventory", "checks", "history"];
  const balances = ledger?.inventory.currency.filter((balance) => balance.quantity > 0) ?? [];
  const observedAt = ledger?.inventory.observedAt ?? 0;
  const { affixReview, draft, priceResult, listing } = dialogs;

  return (
    <>
      <section className="ov-intro">
        <div>
          <span className="ov-eyebrow">{t("orvane:workshop")}</span>
          <h2>{t("orvane:headline")}</h2>
          <p>{t("orvane:description")}</p>
        </div>
        {local && (
          <div className="ov-import-actions">
            {demo && (
              <button type="button" onClick={snapshots.loadSample} disabled={working || !ledger || next >= SAMPLE_SNAPSHOTS.length}>
                {sampleLabel(next)}
              </button>
            )}
            <button ref={focus.importButton} type="button" className="ov-primary" disabled={working} onClick={snapshots.chooseFile}>
              {t("orvane:importSnapshot")}
            </button>
            <input
              ref={snapshots.fileInput}
              className="ov-sr-only"
              type="file"
              accept={SNAPSHOT_FILE_TYPES}
              aria-label={t("orvane:importSnapshot")}
              tabIndex={-1}
              onChange={(event) => {
                focus.fileChosen();
                snapshots.importFile(event.target.files?.[0]);
              }}
            />
          </div>
        )}
      </section>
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
      {/* The error line keeps its place while no error is shown: an error comes as an operation ends and
          goes as the next one starts, and moves nothing below it. */}
      <div className="ov-error-place">
        {error !== "" && (
          <p className="ov-error" role="alert">
            {priceCheckError(error)}
          </p>
        )}
      </div>
      {cooldownSeconds > 0 && !inventoryTab && (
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
      {/* The alert line keeps its place in local mode while items are tracked, where alerts come and go
          with the checks and the estimates' ageing, so that the table below does not move under the
          pointer; an empty workspace has no alert to wait for, and in live mode none is surfaced. */}
      <div className={alerts.length > 0 ? "ov-alert" : local && items.length > 0 ? "ov-alert-place" : "ov-sr-only"} role="status">
        {alerts.length > 0 && (
          <>
            {t("orvane:alertMessage", { count: alerts.length })}
            {alerts.map(({ item }) => (
              <button type="button" key={item.id} onClick={() => focus.openDraft(item)}>
                <FilledText textKey="orvane:reviewAlert" name="name" value={item.name} />
              </button>
            ))}
          </>
        )}
      </div>
      {listingProvider && (
        <ListingQueuePanel
          key={ownerKey}
          queue={currentQueue}
          readyAt={listingQueueReadyAt}
          provider={listingProvider}
          busy={busy || liveBusy}
          onChanged={reload}
        />
      )}
      <section
        className={inventoryTab ? "ov-panel ov-inventory-panel" : "ov-panel"}
        style={inventoryTab ? ({ "--ov-selection-bar-height": `${barHeight}px` } as CSSProperties) : undefined}
      >
        <div className="ov-toolbar">
          <nav aria-label={t("orvane:views")}>
            {tabs.map((name) => (
              <button
                type="button"
                key={name}
                ref={focus.tabButton(name)}
                className={tab === name ? "active" : undefined}
                aria-pressed={tab === name}
                onClick={() => setTab(name)}
              >
                {t(`orvane:tabs.${name}`)}
              </button>
            ))}
          </nav>
          <span className="ov-muted">{working ? t("orvane:working") : t("orvane:ready")}</span>
        </div>
        {inventoryTab && (
          <>
            <InventoryControls
              filters={filters}
              onChange={setFilters}
              qualities={options.qualities}
              locations={options.locations}
              visibleCount={visibleItems.length}
              totalCount={items.length}
              selectedCount={selection.length}
              hiddenSelectedCount={hiddenSelected}
              canSelectVisible={unselectedVisible.length > 0}
              onSelectVisible={() => setSelection((ids) => [...ids, ...unselectedVisible.map((item) => item.id)])}
              onDeselectAll={() => setSelection([])}
              onBarHeight={setBarHeight}
              status={
                <p className="ov-selection-cooldown" role="status">
                  {pricingBlocked && (cooldownSeconds > 0 ? t("orvane:market.cooldown", { seconds: cooldownSeconds }) : t("orvane:working"))}
                </p>
              }
            >
              {canPrice && (
                <button
                  type="button"
                  className="ov-primary"
                  disabled={pricingBlocked || selection.length === 0}
                  aria-describedby="ov-batch-affix-help"
                  onClick={() => check.submitCheck(selection)}
                >
                  {t("orvane:priceSelected")}
                </button>
              )}
            </InventoryControls>
            {ledger && (
              <InventoryTable
                ref={focus.table}
                ledger={ledger}
                visibleItems={visibleItems}
                selected={selection}
                onSelect={(id) => setSelection((ids) => toggleId(ids, id))}
                onPriceCheck={canPrice ? dialogs.priceRow : undefined}
                priceCheckBusy={pricingBlocked}
                onInspectPrice={(item, estimate) => dialogs.showPriceResult(item.name, estimate, item.id, item.revision)}
                onReview={local ? focus.openDraft : undefined}
                onCreate={dialogs.openListing}
                onManageListing={listingProvider ? () => focus.showTab("listings") : undefined}
              />
            )}
            <div className="ov-table-footer">
              <p>{local ? t("orvane:identityNote") : t("orvane:market.manualHelp")}</p>
              {canPrice && <p id="ov-batch-affix-help">{t("orvane:affixSearch.batchHelp")}</p>}
            </div>
          </>
        )}
        {tab === "listings" && ledger && listingProvider && (
          <ListingsPanel ledger={ledger} provider={listingProvider} busy={busy || liveBusy} onUpdated={reload} />
        )}
        {tab === "checks" && ledger && (
          <WorkspaceChecks
            ledger={ledger}
            onView={(job, name, estimate) => dialogs.showPriceResult(name, estimate, job.request.itemId, job.request.revision)}
            onCancel={(job) => void run(() => controller.cancel([job.id]))}
          />
        )}
        {tab === "history" && ledger && (
          <WorkspaceHistory
            ledger={ledger}
            listingProvider={listingProvider}
            busy={busy || liveBusy}
            onSaveReceipt={(attempt) => listingProvider && void run(() => listingProvider.saveReceipt(attempt.id))}
            onCheck={(attempt) => listingProvider && void run(() => listingProvider.check(attempt.id))}
          />
        )}
      </section>
      {balances.length > 0 && (
        <section className="ov-balances" aria-label={t("orvane:currency")}>
          <h3>{t("orvane:currency")}</h3>
          <div>
            {balances.map((balance) => (
              <div key={`${balance.sourceId}\u0000${balance.code}`}>
                <span>
                  <bdi>{currencyLabel(balance.code)}</bdi>
                </span>
                <strong>{groupedQuantity(balance.quantity)}</strong>
              </div>
            ))}
          </div>
        </section>
      )}
      <ThresholdSettings
        threshold={ledger?.threshold}
        busy={busy}
        onApply={(value, currency) => void run(() => repository.setThreshold({ value, currency }))}
      />
      {affixReview && (
        <AffixSearchDialog
          key={`${ownerKey}\u0000${affixReview.item.id}\u0000${affixReview.item.revision}`}
          item={affixReview.item}
          initialProfile={affixReview.initial}
          disabled={pricingBlocked}
          cooldownSeconds={cooldownSeconds}
          onSubmit={dialogs.submitAffixSearch}
          onClose={dialogs.closeAffixReview}
          returnFocus={() => focus.toRowAction(affixReview.item, "price")}
        />
      )}
      {priceResult && (
        <PriceResult
          name={priceResult.name}
          estimate={priceResult.estimate}
          item={priceResult.item}
          seasonId={owner.seasonId}
          refineSearchDisabled={pricingBlocked}
          onRefineSearch={dialogs.refineSavedCheck}
          onCreate={dialogs.createFromPriceResult}
          onClose={dialogs.closePriceResult}
        />
      )}
      {draft && (
        <ListingPreview
          key={`${draft.item.id}\u0000${draft.item.revision}`}
          item={draft.item}
          realm={owner}
          estimate={draft.estimate}
          stale={draft.stale}
          openCount={draft.opened}
          onSave={(intent) => run(() => repository.recordListingAttempt(intent))}
          onClose={focus.dismissDraft}
        />
      )}
      {listing && listingProvider && ledger && (
        <CreateListingDialog
          key={`${ownerKey}\u0000${listing.item.id}\u0000${listing.item.revision}`}
          item={listing.item}
          realm={owner}
          estimate={listing.estimate}
          provider={listingProvider}
          attempts={ledger.attempts}
          listingActions={ledger.listingActions}
          listingSaleUndos={ledger.listingSaleUndos}
          queued={currentQueue.some((entry) => entry.input.itemId === listing.item.id && OPEN_QUEUE_STATES.has(entry.state))}
          onChanged={reload}
          onClose={dialogs.closeListing}
          returnFocus={() => focus.toRowAction(listing.item, "create")}
        />
      )}
      <footer className="ov-footer">
        <span>{t("orvane:footer")}</span>
        <span>{t("orvane:manualTrade")}</span>
      </footer>
    </>
  );
}
