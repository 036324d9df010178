import type { ManualDependencies, ManualView } from "./manual-core";
import { createManualCore } from "./manual-core";
import type { ManualListingProvider } from "./manual-listing-provider";
import { createManualListingProvider } from "./manual-listing-provider";
import { createManualPriceProvider } from "./manual-price-provider";
import { createManualRefresh } from "./manual-refresh";
import type { ManualSignIn } from "./manual-sign-in";
import { createManualSignIn } from "./manual-sign-in";
import type { OrvaneRepository } from "../ledger/repository";
import type { PriceProvider, RealmKey } from "../ledger/types";

/** @public */
export type { ManualDependencies, ManualError, ManualView } from "./manual-core";
/** @public */
export { Failure } from "./manual-core";

/** The page's one live connection. */
export interface ManualIntegration extends ManualSignIn {
  getSnapshot(): ManualView;
  subscribe(listener: () => void): () => void;
  refresh(): Promise<void>;
  createPriceProvider(owner: RealmKey, repository: OrvaneRepository): PriceProvider;
  createListingProvider(owner: RealmKey, repository: OrvaneRepository): ManualListingProvider;
}

export function createManualIntegration(deps: ManualDependencies): ManualIntegration {
  const core = createManualCore(deps);
  const stash = createManualRefresh(core);
  return {
    getSnapshot: core.view,
    subscribe: core.subscribe,
    ...createManualSignIn(core),
    refresh: stash.refresh,
    createPriceProvider: (owner, repository) => createManualPriceProvider(core, owner, repository),
    createListingProvider: (owner, repository) => createManualListingProvider(core, stash, owner, repository),
  };
}
