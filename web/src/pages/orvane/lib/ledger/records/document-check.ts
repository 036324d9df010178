import type { z } from "zod";
import { nextTurn, turnDue } from "@/lib/page-turns";
import { rejectCredentials } from "./credentials";
import { freezeObjects, freezeOver, trustAs, trustedAs, trustFrozenAs } from "../frozen-document";
import {
  alertSchema,
  documentSchema,
  eventSchema,
  inventorySchema,
  itemSchema,
  jobSchema,
  listingActionSchema,
  listingSaleUndoSchema,
  listingSchema,
  observationSchema,
  parseRecord,
  SNAPSHOT_ITEMS_MAX,
  snapshotSchema,
  trustObservationParts,
  valuationEntrySchema,
} from "./schema";
import { jsonCopy } from "../json-copy";
import { isRecord } from "./json-record";
import type {
  AlertRecord,
  InventoryEvent,
  InventorySnapshot,
  ItemObservation,
  LedgerDocument,
  ListingAction,
  ListingIntent,
  ListingSaleUndo,
  ValuationJob,
  Writable,
} from "../types";

/**
 * The validated, normalised copy of a ledger document. The schema refuses unknown keys and scans
 * its free records for credential keys itself, so a document that passes needs no walk of its own;
 * one that fails is walked whole first, so that a credential key wins over every other fault.
 */
export function checkDocument(value: unknown): LedgerDocument {
  try {
    return parseRecord(documentSchema, value);
  } catch (failure) {
    rejectCredentials(value);
    throw failure;
  }
}

/** The schema of the records of each list of the document. */
const RECORD_SCHEMAS = {
  jobs: jobSchema,
  valuations: valuationEntrySchema,
  alerts: alertSchema,
  attempts: listingSchema,
  listingActions: listingActionSchema,
  listingSaleUndos: listingSaleUndoSchema,
  snapshots: snapshotSchema,
  history: eventSchema,
} satisfies Partial<Record<keyof LedgerDocument, z.ZodType>>;
type ListKey = keyof typeof RECORD_SCHEMAS;
const LISTS = Object.keys(RECORD_SCHEMAS) as ListKey[];

/** Lists whose records the repository's mutations change in place: a working copy holds shallow copies of them (`WorkingLedger`). */
const EDITED_IN_PLACE = new Set<ListKey>(["jobs", "attempts", "listingActions"]);

/** Freezes a validated document and counts its records as checked, so later checks can skip them. */
export function trustDocument(ledger: LedgerDocument): LedgerDocument {
  freezeObjects(ledger);
  for (const key of LISTS) for (const record of ledger[key] ?? []) trustFrozenAs(record, RECORD_SCHEMAS[key]);
  return ledger;
}

/**
 * A record for one of the document's lists that its caller has just validated with that list's
 * schema, as it will be stored: frozen and counted as checked, so the document's check skips it.
 */
export function trustRecord<T extends object>(record: T, list: ListKey): T {
  return trustAs(record, RECORD_SCHEMAS[list]);
}

/** An observation just validated with observationSchema, frozen and counted as checked: a snapshot of it checks it no more. */
export function trustObservation(observation: ItemObservation): ItemObservation {
  trustAs(observation, observationSchema);
  trustObservationParts(observation);
  return observation;
}

/**
 * jsonCopy(parseRecord(snapshotSchema, value)), with the observations already counted as checked
 * taken as they are. Any refusal is reported by checking the whole, so it reads as that check's.
 */
export function checkSnapshot(value: unknown): InventorySnapshot {
  const whole = () => jsonCopy(parseRecord(snapshotSchema, value));
  const items = isRecord(value) ? value.items : undefined;
  if (!isRecord(value) || !Array.isArray(items) || items.length > SNAPSHOT_ITEMS_MAX) return whole();
  const envelope = snapshotSchema.safeParse({ ...value, items: [] });
  if (!envelope.success) return whole();
  const observations = new Array<ItemObservation>(items.length);
  for (let index = 0; index < items.length; index += 1) {
    const item: unknown = items[index];
    if (trustedAs(item, observationSchema)) {
      observations[index] = item as ItemObservation;
      continue;
    }
    const result = observationSchema.safeParse(item);
    if (!result.success) return whole();
    observations[index] = jsonCopy(result.data);
  }
  return { ...jsonCopy(envelope.data), items: observations };
}

type ValuationEntry = LedgerDocument["valuations"][number];

/**
 * The document a transaction's mutation changes, as `workingCopy` makes it: its fields replaceable,
 * its lists its own, and the records of the lists edited in place shallow copies whose fields are
 * replaceable. What lies below is the trusted document's, read-only: a mutation replaces it.
 */
export interface WorkingLedger extends Writable<Omit<LedgerDocument, ListKey>> {
  jobs: Writable<ValuationJob>[];
  valuations: ValuationEntry[];
  attempts: Writable<ListingIntent>[];
  listingActions?: Writable<ListingAction>[];
  alerts: AlertRecord[];
  listingSaleUndos?: ListingSaleUndo[];
  snapshots: InventorySnapshot[];
  history: InventoryEvent[];
}

/** A document a mutation may change, over a trusted one that it leaves as it is. */
export interface WorkingCopy {
  ledger: WorkingLedger;
  /** The trusted record each shallow copy was made from. */
  originals: WeakMap<object, object>;
}

/**
 * A working copy of a trusted document: its own lists, with shallow copies of the records edited in
 * place. What lies below them is the trusted document's, frozen: a mutation replaces it, never changes it.
 */
export function workingCopy(trusted: LedgerDocument): WorkingCopy {
  const originals = new WeakMap<object, object>();
  const ledger = { ...trusted } as WorkingLedger;
  const writable = ledger as unknown as Record<ListKey, object[] | undefined>;
  for (const key of LISTS) {
    const list = trusted[key] as readonly object[] | undefined;
    if (list === undefined) continue;
    writable[key] = EDITED_IN_PLACE.has(key)
      ? list.map((record) => {
          const copy = { ...record };
          originals.set(copy, record);
          return copy;
        })
      : [...list];
  }
  return { ledger, originals };
}

function sameFields(copy: object, original: object): boolean {
  const keys = Object.keys(copy);
  if (keys.length !== Object.keys(original).length) return false;
  return keys.every((key) => Object.hasOwn(original, key) && (copy as Record<string, unknown>)[key] === (original as Record<string, unknown>)[key]);
}

/**
 * Checks what a mutation changed in a working copy of a trusted document: the fields it replaced
 * and the records it added or changed, each with its own schema, so the checked document equals
 * what `checkDocument` would give for the whole. Any refusal is reported by checking the whole, so
 * the failure reads exactly as that of a full check. The page gets turns between records.
 */
export async function checkChanges(trusted: LedgerDocument, { ledger, originals }: WorkingCopy): Promise<LedgerDocument> {
  const checked = await checkedChanges(trusted, ledger, originals);
  return checked ?? trustDocument(checkDocument(ledger));
}

async function checkedChanges(trusted: LedgerDocument, ledger: LedgerDocument, originals: WeakMap<object, object>): Promise<LedgerDocument | undefined> {
  const shape = documentSchema.shape as Record<string, z.ZodType>;
  const fields = ledger as unknown as Record<string, unknown>;
  const before = trusted as unknown as Record<string, unknown>;
  if (Object.keys(ledger).some((key) => !Object.hasOwn(shape, key))) return undefined;
  const out: Record<string, unknown> = {};
  for (const [key, fieldSchema] of Object.entries(shape)) {
    const value = fields[key];
    const recordSchema: z.ZodType | undefined = RECORD_SCHEMAS[key as ListKey];
    if (recordSchema === undefined || !Array.isArray(value)) {
      if (value === before[key] && value !== undefined) out[key] = value;
      else if (key === "inventory") {
        const inventory = await checkedInventory(value);
        if (inventory === undefined) return undefined;
        out[key] = freezeObjects(inventory);
      } else {
        const result = fieldSchema.safeParse(value);
        if (!result.success) return undefined;
        if (result.data !== undefined) out[key] = freezeObjects(result.data);
      }
      continue;
    }
    const records: unknown[] = new Array(value.length);
    const trustedList = Array.isArray(before[key]) ? (before[key] as readonly unknown[]) : [];
    for (let index = 0; index < value.length; index += 1) {
      const record: unknown = value[index];
      // A trusted record where the trusted list holds it was checked with this list's schema.
      if (record === trustedList[index] && record !== undefined) {
        records[index] = record;
        continue;
      }
      const original = typeof record === "object" && record !== null ? originals.get(record) : undefined;
      const known = original !== undefined && sameFields(record as object, original) ? original : record;
      if (trustedAs(known, recordSchema)) {
        records[index] = known;
        continue;
      }
      const result = recordSchema.safeParse(record);
      if (!result.success) return undefined;
      records[index] = trustAs(result.data as object, recordSchema);
      if (turnDue()) await nextTurn();
    }
    out[key] = records;
  }
  // Every field and record of out is frozen already.
  return freezeOver(out as unknown as LedgerDocument);
}

/** inventorySchema's copy of a new inventory, its items checked one by one with turns of the page between. */
async function checkedInventory(value: unknown): Promise<object | undefined> {
  if (!isRecord(value) || !Array.isArray(value.items)) {
    const result = inventorySchema.safeParse(value);
    return result.success ? result.data : undefined;
  }
  const envelope = inventorySchema.safeParse({ ...value, items: [] });
  if (!envelope.success) return undefined;
  const items: unknown[] = new Array(value.items.length);
  for (let index = 0; index < items.length; index += 1) {
    const result = itemSchema.safeParse(value.items[index]);
    if (!result.success) return undefined;
    items[index] = result.data;
    if (turnDue()) await nextTurn();
  }
  return { ...envelope.data, items };
}
