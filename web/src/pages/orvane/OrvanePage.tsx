import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { t } from "../../i18n";
import { CurrencyBalances } from "./components/CurrencyBalances";
import { useKeptView } from "./components/keep-view";
import { ListingQueuePanel } from "./components/ListingQueuePanel";
import { ListingsPanel } from "./components/ListingsPanel";
import { OpenDialogs } from "./components/OpenDialogs";
import { ThresholdSettings } from "./components/ThresholdSettings";
import { WorkspaceChecks } from "./components/WorkspaceChecks";
import { WorkspaceHistory } from "./components/WorkspaceHistory";
import { WorkspaceIntro } from "./components/WorkspaceIntro";
import { WorkspaceInventory } from "./components/WorkspaceInventory";
import { WorkspaceOverview } from "./components/WorkspaceOverview";
import { WorkspaceStatus } from "./components/WorkspaceStatus";
import { WorkspaceTabs, type WorkspaceTab } from "./components/WorkspaceTabs";
import type { QueuedListing } from "./lib/listings/listing-queue";
import type { ManualListingProvider } from "./lib/connection/manual-listing-provider";
import { demoRealm, initialRealm } from "./lib/inventory/local-realm";
import { openOrvaneRepository } from "./lib/ledger/native-repository";
import type { OrvaneMode } from "./lib/workspace/orvane-controller";
import type { OrvaneRepository } from "./lib/ledger/repository";
import type { PriceProvider, RealmKey } from "./lib/ledger/types";
import { realmKey } from "./lib/ledger/types";
import { useExpiryClock } from "./use-clocks";
import { useFocusReturns } from "./use-focus-returns";
import { useInventoryView } from "./use-inventory-view";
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

const NO_QUEUE: readonly QueuedListing[] = [];

/** The workspace of one realm's ledger. */
export function OrvanePage({ realm, connection, mode = "local", ...workspace }: OrvanePageProps) {
  const [localRealm, setLocalRealm] = useState(initialRealm);
  // The owner key of an imported realm until its ledger is read: the import shows as working throughout.
  const [importedKey, setImportedKey] = useState<string>();
  // The import was chosen from its button with the focus there: the new owner's import button takes it.
  const [importFocused, setImportFocused] = useState(false);
  const [tab, setTab] = useState<WorkspaceTab>("inventory");
  const owner = realm ?? localRealm;
  const ownerKey = realmKey(owner);
  const local = mode === "local";
  // The listings tab exists only with a listing provider: without one the page is back on the inventory.
  if (!workspace.listingProvider && tab === "listings") setTab("inventory");
  const main = useRef<HTMLElement>(null);
  const viewSpacer = useRef<HTMLDivElement>(null);
  useKeptView(main, viewSpacer);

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
      <div ref={viewSpacer} aria-hidden="true" />
    </main>
  );
}

interface RealmWorkspaceProps extends Omit<OrvanePageProps, "realm" | "connection" | "mode"> {
  mode: OrvaneMode;
  owner: RealmKey;
  tab: WorkspaceTab;
  onTab(tab: WorkspaceTab): void;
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

  const inventory = useInventoryView(ledger);
  const { cooldownSeconds, pricingBlocked, ...check } = usePriceCheck(binding, liveBusy, marketCooldownUntil);
  useExpiryClock(ledger);
  const dialogs = useWorkspaceDialogs({ ownerKey, ledger, canPrice, listingProvider, check });
  const focus = useFocusReturns({ tab, setTab, focusImport, openDraft: dialogs.openDraft, closeDraft: dialogs.closeDraft, draftItem: dialogs.draft?.item });
  const snapshots = useSnapshotImport(binding, ownerKey, {
    onSampleLoaded: inventory.clearSelection,
    onFileImported: (realm) => {
      onImported(realm, focus.chosenWithFocus());
      inventory.clearSelection();
      dialogs.closeDraft();
    },
  });

  const importing = lastImported && ledger === undefined && error === "";
  const working = busy || importing;
  const currentQueue = useMemo(() => listingQueue.filter((entry) => realmKey(entry.realm) === ownerKey), [listingQueue, ownerKey]);

  useEffect(() => {
    if (refreshVersion !== undefined) reload().catch(() => undefined);
  }, [refreshVersion, reload]);

  const inventoryTab = tab === "inventory";
  const tabs: WorkspaceTab[] = listingProvider ? ["inventory", "checks", "listings", "history"] : ["inventory", "checks", "history"];

  return (
    <>
      <WorkspaceIntro
        local={local}
        demo={ownerKey === realmKey(demoRealm)}
        working={working}
        ready={ledger !== undefined}
        snapshots={snapshots}
        importButton={focus.importButton}
        onFileChosen={focus.fileChosen}
      />
      {/* The inventory tab's selection bar tells the market cooldown itself. */}
      <WorkspaceStatus local={local} owner={owner} ledger={ledger} error={error} cooldownSeconds={inventoryTab ? 0 : cooldownSeconds} />
      <WorkspaceOverview ledger={ledger} onReview={focus.openDraft} />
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
        style={inventoryTab ? ({ "--ov-selection-bar-height": `${inventory.barHeight}px` } as CSSProperties) : undefined}
      >
        <WorkspaceTabs tabs={tabs} tab={tab} onTab={setTab} tabButton={focus.tabButton} working={working} />
        {inventoryTab && (
          <WorkspaceInventory
            view={inventory}
            ledger={ledger}
            local={local}
            canPrice={canPrice}
            pricingBlocked={pricingBlocked}
            cooldownSeconds={cooldownSeconds}
            onPriceSelected={check.submitCheck}
            onPriceRow={dialogs.priceRow}
            jobHeld={controller.holds}
            onInspectPrice={(item, estimate) => dialogs.showPriceResult(item.name, estimate, item.id, item.revision)}
            onReview={local ? focus.openDraft : undefined}
            onCreate={dialogs.openListing}
            onManageListing={listingProvider ? () => focus.showTab("listings") : undefined}
            table={focus.table}
          />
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
      <CurrencyBalances ledger={ledger} />
      <ThresholdSettings
        threshold={ledger?.threshold}
        busy={busy}
        onApply={(value, currency) => void run(() => repository.setThreshold({ value, currency }))}
      />
      <OpenDialogs
        dialogs={dialogs}
        owner={owner}
        ledger={ledger}
        listingProvider={listingProvider}
        queue={currentQueue}
        pricingBlocked={pricingBlocked}
        cooldownSeconds={cooldownSeconds}
        onSaveDraft={(intent) => run(() => repository.recordListingAttempt(intent))}
        onListingChanged={reload}
        onDraftClosed={focus.dismissDraft}
        focusRowAction={focus.toRowAction}
      />
      <footer className="ov-footer">
        <span>{t("orvane:footer")}</span>
        <span>{t("orvane:manualTrade")}</span>
      </footer>
    </>
  );
}
