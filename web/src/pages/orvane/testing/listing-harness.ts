/** A live realm's ledger over a memory store with one priced stash item, and fakes for the market. */
import { vi } from "vitest";
import type { ListingBody } from "../lib/listings/listing-echo";
import type { ListingDependencies, PostResult } from "../lib/listings/listing-service";
import { MemoryStore } from "../lib/ledger/memory-repository";
import { reconcileSnapshot } from "../lib/inventory/reconcile";
import { createRepository } from "../lib/ledger/repository";
import type { OrvaneRepository } from "../lib/ledger/repository";
import { normalizeSharedStash } from "../lib/inventory/snapshot-import";
import type { Draft, LedgerDocument, RealmKey } from "../lib/ledger/types";
import { realmKey } from "../lib/ledger/types";
import { liveRealm, marketEstimate } from "./ledger-fixtures";

/** 2026-11-02T09:15:00.000Z, inside the current season of the built-in list. */
const NOW = Date.UTC(2026, 10, 2, 9, 15);

export function stashRow(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    hash: "hash-1",
    name: "Harlequin Crest",
    base_code: "uap",
    quality: { name: "Unique" },
    modifiers: [{ name: "item_allskills", values: [2] }],
    location: { storage: "Shared Stash", stash_page: 1 },
    position: { column: 0, row: 0 },
    ...overrides,
  };
}

export const emptyPage = () => ({ total: 0, limit: 10, skip: 0, data: [] });

export interface HarnessOptions {
  /** The test's own realm record: a case may change it. */
  realm?: Draft<RealmKey>;
  rows?: Record<string, unknown>[];
}

export async function listingHarness({ realm = liveRealm(), rows = [stashRow()] }: HarnessOptions = {}) {
  const store = new MemoryStore();
  const key = realmKey(realm);
  const realRepository = createRepository(store, realm);
  let now = NOW;
  const clock = () => now;
  let current = true;
  let stash: { items: Record<string, unknown>[]; currency: Record<string, unknown> } = { items: rows, currency: { wss: 3 } };

  /** One stash read, committed a second after the last. */
  async function commitStash() {
    now += 1000;
    const snapshot = normalizeSharedStash(structuredClone(stash), realm, now);
    await realRepository.commitSnapshot(snapshot, reconcileSnapshot(await realRepository.readInventory(realm), snapshot));
  }

  /** Edits the stored ledger directly, as another writer would. */
  async function mutate(edit: (ledger: Draft<LedgerDocument>) => void) {
    const stored = (await store.load(key))!;
    const ledger = stored.document as Draft<LedgerDocument>;
    edit(ledger);
    await store.save(key, stored.revision, ledger);
  }

  await commitStash();
  const item = (await realRepository.readDocument()).inventory.items[0]!;
  await mutate((ledger) => {
    for (const priced of ledger.inventory.items) {
      ledger.valuations.push({ jobId: `job-${priced.id}`, itemId: priced.id, revision: priced.revision, estimate: marketEstimate() });
    }
  });

  const bodies: ListingBody[] = [];
  const urls: string[] = [];
  const refresh = vi.fn(commitStash);
  const lookup = vi.fn(async (url: string): Promise<unknown> => {
    urls.push(url);
    return emptyPage();
  });
  const post = vi.fn(async (body: ListingBody): Promise<PostResult> => {
    bodies.push(structuredClone(body));
    return { status: 201, data: { _id: "listing_1" } };
  });
  /** The real repository, with each operation replaceable by a test. */
  const repository: OrvaneRepository = { ...realRepository };

  const dependencies = (): ListingDependencies => ({
    realm,
    repository,
    clock,
    refresh,
    lookup,
    post,
    isCurrent: () => current,
  });

  return {
    realm,
    store,
    realRepository,
    repository,
    item,
    bodies,
    urls,
    refresh,
    lookup,
    post,
    dependencies,
    mutate,
    read: () => realRepository.readDocument(),
    setStash: (next: Partial<typeof stash>) => {
      stash = { ...stash, ...next };
    },
    setCurrent: (value: boolean) => {
      current = value;
    },
    advance: (ms: number) => {
      now += ms;
    },
    now: clock,
  };
}

export type ListingHarness = Awaited<ReturnType<typeof listingHarness>>;
