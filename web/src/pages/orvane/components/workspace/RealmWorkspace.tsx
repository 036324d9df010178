import { useEffect, useMemo, type CSSProperties } from "react";
import { t } from "@/i18n";
import { OpenDialogs } from "../dialogs/OpenDialogs";
import { useWorkspaceDialogs } from "../dialogs/use-workspace-dialogs";
import { useInventoryView } from "../inventory/use-inventory-view";
import { WorkspaceInventory } from "../inventory/WorkspaceInventory";
import { ListingQueuePanel } from "../listings/ListingQueuePanel";
import { ListingsPanel } from "../listings/ListingsPanel";
import { useExpiryClock } from "../use-clocks";
import { WORKSPACE_FRAMES } from "../use-frames-painted";
import type { QueuedListing } from "../../lib/listings/listing-queue";
import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import { demoRealm } from "../../lib/inventory/local-realm";
import { openOrvaneRepository } from "../../lib/ledger/native-repository";
import type { OrvaneMode } from "../../lib/workspace/orvane-controller";
import type { OrvaneRepository } from "../../lib/ledger/repository";
import type { PriceProvider, RealmKey } from "../../lib/ledger/types";
import { realmKey } from "../../lib/ledger/types";
import { CurrencyBalances } from "./CurrencyBalances";
import { ThresholdSettings } from "./ThresholdSettings";
import { useFocusReturns } from "./use-focus-returns";
import { useOrvane } from "./use-orvane";
import { usePriceCheck } from "./use-price-check";
import { useSnapshotImport } from "./use-snapshot-import";
import { WorkspaceChecks } from "./WorkspaceChecks";
import { WorkspaceHistory } from "./WorkspaceHistory";
import { WorkspaceIntro } from "./WorkspaceIntro";
import { WorkspaceOverview } from "./WorkspaceOverview";
import { WorkspaceStatus } from "./WorkspaceStatus";
import { WorkspaceTabs, type WorkspaceTab } from "./WorkspaceTabs";

/** What the page passes through to one owner's workspace: its store, its providers and the live state. */
export interface RealmWorkspaceInputs {
  repository?: OrvaneRepository;
  provider?: PriceProvider;
  refreshVersion?: number;
  liveBusy?: boolean;
  listingProvider?: ManualListingProvider;
  listingQueue?: readonly QueuedListing[];
  listingQueueReadyAt?: number;
  marketCooldownUntil?: number;
}

const NO_QUEUE: readonly QueuedListing[] = [];

interface RealmWorkspaceProps extends RealmWorkspaceInputs {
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
  /** The frames the page has painted, which tell the parts shown so far (`WORKSPACE_FRAMES`); all of them when not given. */
  framesPainted?: number;
}

/** One owner's part of the workspace, below the connection panel. */
export function RealmWorkspace({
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
  framesPainted = WORKSPACE_FRAMES.below,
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

  const showFrame = framesPainted >= WORKSPACE_FRAMES.frame;
  const showCounts = framesPainted >= WORKSPACE_FRAMES.counts;
  const showContents = framesPainted >= WORKSPACE_FRAMES.contents;
  const showBelow = framesPainted >= WORKSPACE_FRAMES.below;
  const inventoryTab = tab === "inventory";
  const tabs: WorkspaceTab[] = listingProvider ? ["inventory", "checks", "listings", "history"] : ["inventory", "checks", "history"];

  // No dialog can be open before the first frame.
  if (!showFrame) return null;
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
      <WorkspaceStatus
        local={local}
        owner={owner}
        ledger={ledger}
        error={error}
        cooldownSeconds={inventoryTab ? 0 : cooldownSeconds}
        refusals={snapshots.refusals}
      />
      {showCounts && <WorkspaceOverview ledger={ledger} onReview={focus.openDraft} />}
      {showCounts && listingProvider && (
        <ListingQueuePanel
          key={ownerKey}
          queue={currentQueue}
          readyAt={listingQueueReadyAt}
          provider={listingProvider}
          busy={busy || liveBusy}
          onChanged={reload}
        />
      )}
      {showCounts && (
        <section
          className={inventoryTab ? "ov-panel ov-inventory-panel" : "ov-panel"}
          style={inventoryTab ? ({ "--ov-selection-bar-height": `${inventory.barHeight}px` } as CSSProperties) : undefined}
        >
          <WorkspaceTabs tabs={tabs} tab={tab} onTab={setTab} tabButton={focus.tabButton} working={working} />
          {showContents && inventoryTab && (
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
          {showContents && tab === "listings" && ledger && listingProvider && (
            <ListingsPanel ledger={ledger} provider={listingProvider} busy={busy || liveBusy} onUpdated={reload} />
          )}
          {showContents && tab === "checks" && ledger && (
            <WorkspaceChecks
              ledger={ledger}
              onView={(job, name, estimate) => dialogs.showPriceResult(name, estimate, job.request.itemId, job.request.revision)}
              onCancel={(job) => void run(() => controller.cancel([job.id]))}
            />
          )}
          {showContents && tab === "history" && ledger && (
            <WorkspaceHistory
              ledger={ledger}
              listingProvider={listingProvider}
              busy={busy || liveBusy}
              onSaveReceipt={(attempt) => listingProvider && void run(() => listingProvider.saveReceipt(attempt.id))}
              onCheck={(attempt) => listingProvider && void run(() => listingProvider.check(attempt.id))}
            />
          )}
        </section>
      )}
      {showBelow && (
        <>
          <CurrencyBalances ledger={ledger} />
          <ThresholdSettings
            threshold={ledger?.threshold}
            busy={busy}
            onApply={(value, currency) => void run(() => repository.setThreshold({ value, currency }))}
          />
        </>
      )}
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
      {showBelow && (
        <footer className="ov-footer">
          <span>{t("orvane:footer")}</span>
          <span>{t("orvane:manualTrade")}</span>
        </footer>
      )}
    </>
  );
}
