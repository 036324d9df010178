// The workspace in live mode over a fixed ledger in memory: a signed-in connection panel over a fake
// connection (whose stash refresh starts the routine cooldown), a price provider that refuses every
// check (or answers each with a closest-listing estimate) and a listing provider that queues listings
// without ever sending them. Nothing leaves the page.
import { useMemo, useState } from "react";
import { ManualConnection } from "../../../src/pages/orvane/components/workspace/ManualConnection";
import type { QueuedListing } from "../../../src/pages/orvane/lib/listings/listing-queue";
import { INITIAL_VIEW, ROUTINE_COOLDOWN_MS, type ManualError, type ManualView } from "../../../src/pages/orvane/lib/connection/manual-core";
import type { ManualListingProvider } from "../../../src/pages/orvane/lib/connection/manual-listing-provider";
import { MemoryStore } from "../../../src/pages/orvane/lib/ledger/memory-repository";
import { fingerprint } from "../../../src/pages/orvane/lib/ledger/item-identity";
import { createRepository, type OrvaneRepository } from "../../../src/pages/orvane/lib/ledger/repository";
import { attempt, fullDocument, item, job, marketEstimate, observation } from "../../../src/pages/orvane/testing/ledger-fixtures";
import type { InventoryItem, LedgerDocument, PriceProvider, RealmKey } from "../../../src/pages/orvane/lib/ledger/types";
import { realmKey } from "../../../src/pages/orvane/lib/ledger/types";
import { OrvanePage } from "../../../src/pages/orvane/OrvanePage";

/** Far enough ahead that a queued listing stays queued while the page is looked at. */
const QUEUE_PAUSE_MS = 3_600_000;
const NOT_HERE = "Not available on this page";

const realm: RealmKey = { ownerId: "user-1", account: "Northwind", seasonId: "14", ladder: true, hardcore: false, origin: "live" };

const ITEMS: InventoryItem[] = [
  item({ name: "Harlequin Crest", location: "Shared 1 · 1,1" }),
  item({
    id: "item-2",
    hash: "hash-2",
    name: "Stone of Jordan",
    baseCode: "rin",
    location: "Shared 2 · 3,1",
    attributes: { quality: "unique", modifiers: [] },
  }),
  item({ id: "item-3", hash: "hash-3", name: "Storm Loop", baseCode: "rin", location: "Shared 2 · 4,1", attributes: { quality: "rare", modifiers: [] } }),
];

const OBSERVED = ITEMS.map(({ hash, name, baseCode, location, attributes }) => observation({ hash, name, baseCode, location, attributes }));

/** The ledger: a fresh market check of the first item, a confirmed listing of the second, a large balance. */
function liveDocument(now: number): LedgerDocument {
  const ledger = fullDocument(realm);
  const estimate = { ...marketEstimate(), fetchedAt: now };
  const listed = attempt({
    id: "attempt-2",
    realm,
    itemId: "item-2",
    state: "confirmed",
    listingId: "listing_2",
    price: "40 WSS",
    submission: {
      ...attempt().submission!,
      hash: "hash-2",
      hashes: ["hash-2"],
      fingerprint: fingerprint(OBSERVED[1]!),
      itemName: "Stone of Jordan",
      location: "Shared 2 · 3,1",
    },
  });
  return {
    ...ledger,
    inventory: {
      ...ledger.inventory,
      observedAt: now,
      sources: [{ id: "shared:1", status: "fresh", observedAt: now }],
      sourceWatermarks: { "shared:1": now },
      items: ITEMS,
      currency: [
        { sourceId: "shared:1", code: "wss", quantity: 125_000 },
        { sourceId: "shared:1", code: "twss", quantity: 3 },
      ],
    },
    jobs: [job({ state: "succeeded", estimate, request: { ...job().request, realm } })],
    valuations: [{ jobId: "job-1", itemId: "item-1", revision: 1, estimate }],
    alerts: [],
    attempts: [listed],
    listingActions: [],
    listingSaleUndos: [],
    snapshots: ledger.snapshots.map((stored) => ({ ...stored, items: OBSERVED })),
    history: ITEMS.map(({ id }) => ({ type: "baseline" as const, itemId: id, at: 1000, detail: "" })),
  };
}

/** A repository over a store of its own that already holds the ledger. */
export async function liveRepository(): Promise<OrvaneRepository> {
  const store = new MemoryStore();
  await store.save(realmKey(realm), 0, liveDocument(Date.now()));
  return createRepository(store, realm);
}

const connected: ManualView = {
  ...INITIAL_VIEW,
  phase: "connected",
  username: "Trader",
  accounts: ["Northwind"],
  realm,
  requests: { auth: 3, stash: 1, market: 1, listing: 0 },
};
const idle = async () => undefined;
const refusedPrice: PriceProvider = { price: () => Promise.reject(new Error(NOT_HERE)) };

/** Answers every check with a fresh closest-listing estimate of the market. */
export const closestListingPrices: PriceProvider = {
  price: async (requests) => new Map(requests.map((request) => [request.jobId, { ...marketEstimate(), fetchedAt: Date.now() }])),
};

type QueueChange = (change: (queue: QueuedListing[]) => QueuedListing[]) => void;

/** Queues, cancels and dismisses in the page's own state; every request to the market is refused. */
function queueOnlyProvider(change: QueueChange): ManualListingProvider {
  const refused = () => Promise.reject(new Error(NOT_HERE));
  let queued = 0;
  return {
    async enqueue(input) {
      const listed = ITEMS.find((candidate) => candidate.id === input.itemId)!;
      queued += 1;
      const entry: QueuedListing = {
        id: `queued-${queued}`,
        realm,
        input,
        itemName: listed.name,
        location: listed.location,
        quantity: listed.quantity,
        state: "queued",
        queuedAt: Date.now(),
      };
      change((queue) => [...queue, entry]);
      return entry;
    },
    cancelQueued: (id) => change((queue) => queue.map((entry) => (entry.id === id && entry.state === "queued" ? { ...entry, state: "cancelled" } : entry))),
    dismissQueued: (id) => change((queue) => queue.filter((entry) => entry.id !== id)),
    manage: refused,
    checkAction: refused,
    getActionReceipt: () => undefined,
    undoSold: refused,
    saveActionReceipt: refused,
    create: refused,
    check: refused,
    getReceipt: () => undefined,
    saveReceipt: refused,
  };
}

interface LiveWorkspaceProps {
  repository: OrvaneRepository;
  /** With a market cooldown, the page counts down to its end. */
  marketCooldownUntil?: number;
  /** The market's answers; without it, every check is refused. */
  provider?: PriceProvider;
  /** The connection's last failure, shown in its panel. */
  connectionError?: ManualError;
}

export function LiveWorkspace({ repository, marketCooldownUntil, provider = refusedPrice, connectionError }: LiveWorkspaceProps) {
  const [queue, setQueue] = useState<QueuedListing[]>([]);
  const listingProvider = useMemo(() => queueOnlyProvider(setQueue), []);
  const [readyAt] = useState(() => Date.now() + QUEUE_PAUSE_MS);
  const [cooldownUntil, setCooldownUntil] = useState(0);
  const connection = useMemo(
    () => ({
      signIn: idle,
      openSignIn: idle,
      finishSignIn: idle,
      refresh: async () => setCooldownUntil(Date.now() + ROUTINE_COOLDOWN_MS),
      select: () => undefined,
      signOut: () => undefined,
    }),
    [],
  );
  const state = { ...connected, cooldownUntil, ...(connectionError && { error: connectionError }) };
  return (
    <OrvanePage
      mode="live"
      realm={realm}
      repository={repository}
      provider={provider}
      connection={<ManualConnection connection={connection} state={state} />}
      listingProvider={listingProvider}
      listingQueue={queue}
      listingQueueReadyAt={readyAt}
      marketCooldownUntil={marketCooldownUntil}
    />
  );
}
