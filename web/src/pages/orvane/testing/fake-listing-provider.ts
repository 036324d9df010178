/** A listing provider whose answers each test sets; unsaved receipts are kept in plain maps. */
import { vi } from "vitest";
import type { ManualListingResult } from "../lib/listings/listing-queue";
import type { ManualListingActionResult } from "../lib/listings/listing-actions";
import type { ManualListingProvider } from "../lib/connection/manual-listing-provider";

const unexpected = (name: string) => () => Promise.reject(new Error(`unexpected ${name}`));

export function fakeListingProvider() {
  const receipts = new Map<string, ManualListingResult>();
  const actionReceipts = new Map<string, ManualListingActionResult>();
  const provider = {
    enqueue: vi.fn(unexpected("enqueue")),
    create: vi.fn(unexpected("create")),
    cancelQueued: vi.fn<(id: string) => void>(),
    dismissQueued: vi.fn<(id: string) => void>(),
    manage: vi.fn<ManualListingProvider["manage"]>(unexpected("manage")),
    checkAction: vi.fn<ManualListingProvider["checkAction"]>(unexpected("checkAction")),
    getActionReceipt: vi.fn((actionId: string) => actionReceipts.get(actionId)),
    saveActionReceipt: vi.fn<ManualListingProvider["saveActionReceipt"]>(unexpected("saveActionReceipt")),
    undoSold: vi.fn<ManualListingProvider["undoSold"]>(unexpected("undoSold")),
    check: vi.fn<ManualListingProvider["check"]>(unexpected("check")),
    getReceipt: vi.fn((attemptId: string) => receipts.get(attemptId)),
    saveReceipt: vi.fn<ManualListingProvider["saveReceipt"]>(unexpected("saveReceipt")),
  } satisfies ManualListingProvider;
  return { provider, receipts, actionReceipts };
}
