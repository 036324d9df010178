import { nextTurn, turnDue } from "@/lib/page-turns";
import { defaultAffixSearch, supportsAffixSearch } from "../rolls/affix-search";
import { createDemonstrationPriceProvider } from "../valuation/demo-provider";
import { createValuationWorker, type ValuationWorker } from "../valuation/job-runner";
import { marketSearchUrl, marketWindow, validateAffixSearch } from "../market/market-prices";
import { MAX_SEARCHES_PER_CHECK, TOO_MANY_SEARCHES } from "../market/search-limit";
import { reconcileSnapshot } from "../inventory/reconcile";
import type { OrvaneRepository } from "../ledger/repository";
import type { AffixSearch, InventoryItem, InventorySnapshot, PriceConfig, PriceProvider, RealmKey } from "../ledger/types";
import { MARKET_PRICE_SOURCE, SAMPLE_PRICE_SOURCE, SAMPLE_PRICE_WINDOW } from "../ledger/types";

export type OrvaneMode = "local" | "live";

export const PRICING_DISABLED = "Live price checks are not enabled in this build";
export const ONE_ITEM_PER_AFFIX_SEARCH = "Choose affixes for one item at a time";
export const ITEM_GONE = "Item no longer exists";

/** Called once the jobs of an operation are in the ledger, before the runner prices them. */
type OnQueued = () => Promise<void>;

/**
 * OnQueued of the start-up, once its recovery is in the ledger: resuming tells whether jobs left by
 * an earlier run are priced now, a check like one the user started, which the start-up then waits for.
 */
type OnRecovered = (resuming: boolean) => Promise<void>;

export interface OrvaneController {
  initialize(onRecovered?: OnRecovered): Promise<void>;
  importSnapshot(snapshot: InventorySnapshot): Promise<void>;
  price(itemIds: readonly string[], onQueued?: OnQueued, affixSearch?: AffixSearch): Promise<void>;
  cancel(jobIds: readonly string[]): Promise<void>;
  stop(): void;
  /** Whether a pass of the runner holds the job: a running job that none holds is stranded, and a check of its item recovers it. */
  holds(jobId: string): boolean;
}

/**
 * Ties one realm's repository and price provider to a job runner. Demonstration prices in local
 * mode for a realm that is not live; market prices only in live mode for a live realm with a provider.
 * onSettled is told whenever the runner has saved results, while the rest of a check is still priced.
 */
export function createOrvaneController(
  repository: OrvaneRepository,
  realm: RealmKey,
  provider?: PriceProvider,
  mode: OrvaneMode = "local",
  onSettled?: () => void,
): OrvaneController {
  const sampleMode = mode === "local" && realm.origin !== "live";
  const priceProvider = provider ?? createDemonstrationPriceProvider(repository);
  const livePricing = mode === "live" && realm.origin === "live" && provider !== undefined;
  const baseConfig: PriceConfig = sampleMode
    ? { source: SAMPLE_PRICE_SOURCE, window: SAMPLE_PRICE_WINDOW }
    : { source: MARKET_PRICE_SOURCE, window: marketWindow(realm) };
  let worker: ValuationWorker = createValuationWorker({ repository, provider: priceProvider, onSettled });

  function profileOf(item: InventoryItem, affixSearch: AffixSearch | undefined): AffixSearch | undefined {
    if (affixSearch !== undefined) return validateAffixSearch(item, affixSearch);
    return supportsAffixSearch(item) ? defaultAffixSearch(item) : undefined;
  }

  return {
    async initialize(onRecovered) {
      worker.stop();
      // A start-up that is cleaned up and started again wakes only the runner it made itself.
      const runner = createValuationWorker({ repository, provider: priceProvider, onSettled });
      worker = runner;
      // The runner replaced asks for no transaction after its stop, and this controller's repository
      // is the realm's one, the one of the controller it may replace: the recovery waits in its queue
      // until the settlement the stop interrupted has ended, and then finds its jobs still running.
      await repository.recover();
      if (!sampleMode) {
        // Live checks left by an earlier run are never sent again.
        const leftover = (await repository.readJobs(realm)).filter((job) => job.state === "queued" || job.state === "running");
        if (leftover.length > 0) await repository.cancel(leftover.map((job) => job.id));
      }
      const resuming = sampleMode && (await repository.readJobs(realm)).some((job) => job.state === "queued");
      await onRecovered?.(resuming);
      if (sampleMode) await runner.wake(realm);
    },

    async importSnapshot(snapshot) {
      const inventory = await repository.readInventory(realm);
      await repository.commitSnapshot(snapshot, reconcileSnapshot(inventory, snapshot));
    },

    async price(itemIds, onQueued, affixSearch) {
      if (!sampleMode && !livePricing) throw new Error(PRICING_DISABLED);
      if (affixSearch !== undefined && itemIds.length !== 1) throw new Error(ONE_ITEM_PER_AFFIX_SEARCH);
      const { inventory } = await repository.readDocument();
      // One lookup table, not a walk of the inventory per selected item: a full stash selected whole is 10,000 of each.
      const present = new Map(inventory.items.filter((candidate) => candidate.status === "present").map((candidate) => [candidate.id, candidate]));
      const items = [...new Set(itemIds)].map((id) => {
        const item = present.get(id);
        if (item === undefined) throw new Error(ITEM_GONE);
        return item;
      });
      // A full stash's profiles take a while: the page gets turns between them.
      const profiles: (AffixSearch | undefined)[] = [];
      for (const item of items) {
        if (turnDue()) await nextTurn();
        profiles.push(profileOf(item, affixSearch));
      }
      if (livePricing) {
        const searches = new Set(items.map((item, index) => marketSearchUrl(item, realm, profiles[index])));
        if (searches.size > MAX_SEARCHES_PER_CHECK) throw new Error(TOO_MANY_SEARCHES);
        priceProvider.assertReady?.();
      }
      const requests = items.map((item, index) => {
        const profile = profiles[index];
        return {
          jobId: crypto.randomUUID(),
          realm,
          itemId: item.id,
          revision: item.revision,
          config: profile === undefined ? { ...baseConfig } : { ...baseConfig, affixSearch: profile },
        };
      });
      // Demonstration checks are queued and claimed with one save of the ledger, then priced.
      if (!livePricing) return worker.check(realm, requests, onQueued);
      const jobs = await repository.enqueue(requests);
      // A job still running that no pass holds was left by a pass that could not save its settlement
      // (a full disk, the store's size limit): it answers this check as the equal active job, so it
      // is recovered first, or the check would wait for a pass that never comes.
      const stranded = jobs.filter((job) => job.state === "running" && !worker.holds(job.id)).map((job) => job.id);
      if (stranded.length > 0) await repository.recoverJobs(stranded);
      await onQueued?.();
      await worker.wake(
        realm,
        jobs.map((job) => job.id),
      );
    },

    cancel(jobIds) {
      return worker.cancel(jobIds);
    },

    stop() {
      worker.stop();
    },

    holds: (jobId) => worker.holds(jobId),
  };
}
