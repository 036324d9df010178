import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { isInsideHost } from "../../host/host";
import { isOrvaneProfile } from "../../lib/orvane-profile";
import { ManualConnection } from "./components/workspace/ManualConnection";
import type { ManualView } from "./lib/connection/manual-core";
import type { ManualIntegration } from "./lib/connection/manual-integration";
import { createNativeManualIntegration } from "./lib/connection/native-manual";
import { openOrvaneRepository } from "./lib/ledger/native-repository";
import { realmKey } from "./lib/ledger/types";
import { OrvanePage } from "./OrvanePage";

const LOCAL_PAGE_KEY = "local";
const noSubscription = () => () => undefined;

/** The live connection's state, read as an external store; null without a connection. */
function useLiveView(connection: ManualIntegration | null): ManualView | null {
  const subscribe = useCallback((listener: () => void) => connection?.subscribe(listener) ?? noSubscription(), [connection]);
  const snapshot = useCallback(() => connection?.getSnapshot() ?? null, [connection]);
  return useSyncExternalStore(connection ? subscribe : noSubscription, snapshot);
}

/**
 * Renders one workspace page: local outside the host or without a chosen realm, live for the realm
 * the connection publishes. Each realm key, and each change between the modes, mounts a fresh page.
 */
export function OrvaneApp() {
  // Decided once per mounted root: only the program's own build inside the host can go live.
  const [connection] = useState(() => (isOrvaneProfile() && isInsideHost() ? createNativeManualIntegration() : null));
  const view = useLiveView(connection);
  const realm = view?.realm ?? null;

  // The providers are made anew for every realm object the connection publishes, even one that
  // repeats the last; the realm's repository is the page's one for its key.
  const live = useMemo(() => {
    if (!connection || !realm) return null;
    const repository = openOrvaneRepository(realm);
    return {
      repository,
      provider: connection.createPriceProvider(realm, repository),
      listingProvider: connection.createListingProvider(realm, repository),
    };
  }, [connection, realm]);

  useEffect(() => () => connection?.signOut(), [connection]);

  const key = realm ? realmKey(realm) : LOCAL_PAGE_KEY;
  const listingQueue = useMemo(() => (realm && view ? view.listingQueue.filter((entry) => realmKey(entry.realm) === key) : []), [realm, view, key]);

  if (!connection || !view) return <OrvanePage key={LOCAL_PAGE_KEY} mode="local" />;
  return (
    <OrvanePage
      key={key}
      connection={<ManualConnection connection={connection} state={view} />}
      mode={live ? "live" : "local"}
      realm={realm ?? undefined}
      repository={live?.repository}
      provider={live?.provider}
      listingProvider={live?.listingProvider}
      listingQueue={listingQueue}
      listingQueueReadyAt={view.listingQueueReadyAt}
      liveBusy={view.busy}
      marketCooldownUntil={view.marketCooldownUntil}
      refreshVersion={view.revision}
    />
  );
}

export function OrvanePreviewRoot() {
  return <OrvaneApp />;
}
