import { z } from "zod";
import { nextTurn, turnDue } from "@/lib/page-turns";
import { BUILD_SETTINGS } from "@/build-settings";
import { rejectCredentials } from "../ledger/records/credentials";
import { trustObservation } from "../ledger/records/document-check";
import { boundedText } from "../ledger/records/bounded-text";
import { isRecord } from "../ledger/records/json-record";
import { parseOutsideJson } from "../ledger/records/outside-json";
import { observationSchema, parseRecord, snapshotSchema, SNAPSHOT_ITEMS_MAX, TEXT_MAX } from "../ledger/records/schema";
import type { CurrencyBalance, InventorySnapshot, ItemObservation, RealmKey, SourceRead } from "../ledger/types";

/** 10 × 1024 × 1024 UTF-16 code units. */
export const SNAPSHOT_TEXT_MAX = 10 * 1024 * 1024;
export const SNAPSHOT_TOO_LARGE = "Snapshot exceeds 10 MB";

const SHARED_STASH_SOURCE_ID = "zarn:shared";
const CURRENCY_SOURCE_PREFIX = "zarn:currency:";
const NO_CURRENCY_SOURCE_ID = "zarn:shared-currency";
/** The balance whose name holds "token": exempt from the credential scan at the root of the currency object only. */
const ABSOLUTION_TOKEN_CODE = "token_of_absolution";
const ABSOLUTION_SOURCE_ID = `${CURRENCY_SOURCE_PREFIX}absolution`;

const DROPPED_STORAGES = new Set(["stash", "personal stash", "inventory", "cube", "equipped"]);
const SHARED_STORAGE = "shared stash";
const QUANTITY_MODIFIER = "quantity";
const SKIPPED_CURRENCY_KEYS = new Set(["identifier", "unused"]);
const SKIPPED_TOP_CURRENCY_KEY = "version";
/** U+00B7 between the page and the position. */
const LOCATION_SEPARATOR = " \u00b7 ";

export function parseSnapshot(text: string): InventorySnapshot {
  if (text.length > SNAPSHOT_TEXT_MAX) throw new Error(SNAPSHOT_TOO_LARGE);
  const value = parseOutsideJson(text);
  rejectCredentials(value);
  return consistentSnapshot(parseRecord(snapshotSchema, value));
}

/**
 * `parseSnapshot` of a large text with turns of the page between its items, so that the page keeps
 * answering input while thousands of items are checked. It answers and fails as `parseSnapshot`
 * does: a value it cannot check item by item, or one that fails, is checked whole for its exact error.
 */
export async function parseSnapshotInTurns(text: string): Promise<InventorySnapshot> {
  if (text.length > SNAPSHOT_TEXT_MAX) throw new Error(SNAPSHOT_TOO_LARGE);
  const value = parseOutsideJson(text);
  if (turnDue()) await nextTurn();
  const items = isRecord(value) ? value.items : undefined;
  if (!isRecord(value) || !Array.isArray(items) || items.length > SNAPSHOT_ITEMS_MAX) return wholeSnapshot(value);
  // The schema refuses unknown keys and the free records scan their own, so a value that passes
  // holds no credential key; one that fails is checked whole, where a credential key wins.
  const checked = snapshotSchema.safeParse({ ...value, items: [] });
  if (!checked.success) return wholeSnapshot(value);
  const observations = new Array<ItemObservation>(items.length);
  for (let index = 0; index < items.length; index += 1) {
    const parsed = observationSchema.safeParse(items[index]);
    if (!parsed.success) return wholeSnapshot(value);
    observations[index] = trustObservation(parsed.data);
    if (turnDue()) await nextTurn();
  }
  return consistentSnapshot({ ...checked.data, items: observations });
}

/** The whole value checked at once, as `parseSnapshot` checks it. */
function wholeSnapshot(value: unknown): InventorySnapshot {
  rejectCredentials(value);
  return consistentSnapshot(parseRecord(snapshotSchema, value));
}

/** The checks across records: unique sources, hashes and balances, and every reference known. */
function consistentSnapshot(snapshot: InventorySnapshot): InventorySnapshot {
  const sourceIds = new Set<string>();
  for (const source of snapshot.sources) {
    if (sourceIds.has(source.id)) throw new Error("Duplicate source");
    sourceIds.add(source.id);
  }
  if (snapshot.sources.some((source) => source.observedAt > snapshot.observedAt)) {
    throw new Error("Source time is later than snapshot time");
  }
  const hashes = new Set<string>();
  for (const item of snapshot.items) {
    if (hashes.has(item.hash)) throw new Error("Duplicate item hash; resolve overlapping source reads first");
    hashes.add(item.hash);
  }
  if ([...snapshot.items, ...snapshot.currency].some((entry) => !sourceIds.has(entry.sourceId))) {
    throw new Error("Item references an unknown source");
  }
  const balances = new Set<string>();
  for (const balance of snapshot.currency) {
    const key = JSON.stringify([balance.sourceId, balance.code]);
    if (balances.has(key)) throw new Error("Duplicate currency balance");
    balances.add(key);
  }
  return snapshot;
}

export function sharedStashUrl(realm: RealmKey): string {
  const query = new URLSearchParams([
    ["account", realm.account],
    ["softcore", String(!realm.hardcore)],
    ["ladder", String(realm.ladder)],
  ]);
  return `https://${BUILD_SETTINGS.apiHost}/game/stash/${encodeURIComponent(realm.account)}?${query}`;
}

// The stash service's answer, in the fields that are read; every other member passes through.

const text = boundedText(1, TEXT_MAX);
const wholeNumber = z.number().int().min(0);

const stashModifierSchema = z.looseObject({
  name: text,
  values: z.array(z.union([z.string(), z.number()])),
});

const stashRowSchema = z.looseObject({
  hash: text,
  name: text,
  base_code: text.optional(),
  base: z.looseObject({ id: text }).optional(),
  quality: z.looseObject({ name: text }),
  item_level: wholeNumber.optional(),
  socket_count: wholeNumber.optional(),
  socketed_count: wholeNumber.optional(),
  is_ethereal: z.boolean().optional(),
  corrupted: z.boolean().optional(),
  desecrated: z.boolean().optional(),
  corruptions: z.unknown().optional(),
  modifiers: z.array(stashModifierSchema),
  location: z.looseObject({ storage: text, stash_page: wholeNumber.optional() }),
  position: z.looseObject({ column: wholeNumber, row: wholeNumber }),
  socketed: z.array(z.unknown()).optional(),
});

const stashAnswerSchema = z.looseObject({
  items: z.array(stashRowSchema).max(SNAPSHOT_ITEMS_MAX),
  currency: z.record(z.string(), z.unknown()).optional(),
});

const socketedItemSchema = z.looseObject({
  name: text,
  base_code: text,
  modifiers: z.array(stashModifierSchema),
});

type StashRow = z.output<typeof stashRowSchema>;

function asciiLower(value: string): string {
  return value.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
}

function requireWholeNumber(value: unknown, path: string): number {
  if (!wholeNumber.safeParse(value).success) throw new Error(`${path}: expected a whole number`);
  return value as number;
}

/** Scans the whole answer except the one exempt balance, which must be a whole number. */
function scanAnswer(input: unknown): void {
  if (isRecord(input) && isRecord(input.currency) && Object.hasOwn(input.currency, ABSOLUTION_TOKEN_CODE)) {
    requireWholeNumber(input.currency[ABSOLUTION_TOKEN_CODE], `currency.${ABSOLUTION_TOKEN_CODE}`);
    const { [ABSOLUTION_TOKEN_CODE]: _exempt, ...currency } = input.currency;
    rejectCredentials({ ...input, currency });
    return;
  }
  rejectCredentials(input);
}

function keepsRow(row: StashRow): boolean {
  const storage = asciiLower(row.location.storage);
  if (DROPPED_STORAGES.has(storage)) return false;
  if (storage !== SHARED_STORAGE || row.location.stash_page === undefined) {
    throw new Error("Invalid shared stash location");
  }
  return row.location.stash_page !== 0;
}

function modifierText(modifier: { name: string; values: (string | number)[] }): string {
  return JSON.stringify([modifier.name, modifier.values]);
}

function socketContent(socketed: unknown): string {
  const child = parseRecord(socketedItemSchema, socketed);
  return JSON.stringify([child.name, child.base_code, child.modifiers.map(modifierText).sort()]);
}

function corruptionRolls(corruptions: unknown): string[] | undefined {
  if (Array.isArray(corruptions)) return corruptions.filter((roll): roll is string => typeof roll === "string").sort();
  if (typeof corruptions === "string") return [corruptions];
  return undefined;
}

/** The quantity is left as found: the snapshot validator refuses anything but a whole number above 0. */
function rowQuantity(row: StashRow): number {
  const values = row.modifiers.find((modifier) => modifier.name === QUANTITY_MODIFIER)?.values;
  return values && values.length > 0 ? (values[0] as number) : 1;
}

function observe(row: StashRow, raw: Record<string, unknown>): ItemObservation {
  const page = row.location.stash_page ?? 0;
  const rolls = corruptionRolls(row.corruptions);
  return {
    hash: row.hash,
    name: row.name,
    baseCode: row.base_code ?? row.base?.id ?? "",
    sourceId: SHARED_STASH_SOURCE_ID,
    location: `Shared ${page}${LOCATION_SEPARATOR}${row.position.column + 1},${row.position.row + 1}`,
    quantity: rowQuantity(row),
    attributes: {
      quality: row.quality.name.toLowerCase(),
      ...(row.item_level !== undefined && { level: row.item_level }),
      ...(row.socket_count !== undefined && { sockets: row.socket_count }),
      ...(row.socketed_count !== undefined && { occupiedSockets: row.socketed_count }),
      ...(rolls !== undefined && { corruptionRolls: rolls }),
      ...(row.is_ethereal !== undefined && { ethereal: row.is_ethereal }),
      ...(row.corrupted !== undefined && { corrupted: row.corrupted }),
      ...(row.desecrated !== undefined && { desecration: String(row.desecrated) }),
      ...(row.socketed !== undefined && { socketContents: row.socketed.map(socketContent) }),
      modifiers: row.modifiers.map((modifier) => ({ name: modifier.name, values: modifier.values })),
    },
    raw,
  };
}

function currencyBalances(currency: Record<string, unknown>): CurrencyBalance[] {
  const balances: CurrencyBalance[] = [];
  const walk = (members: Record<string, unknown>, prefix: string | undefined) => {
    for (const [name, value] of Object.entries(members)) {
      if (SKIPPED_CURRENCY_KEYS.has(name) || (prefix === undefined && name === SKIPPED_TOP_CURRENCY_KEY)) continue;
      const code = prefix === undefined ? name : `${prefix}.${name}`;
      if (isRecord(value)) {
        walk(value, code);
        continue;
      }
      const quantity = requireWholeNumber(value, `currency.${code}`);
      const sourceId = code === ABSOLUTION_TOKEN_CODE ? ABSOLUTION_SOURCE_ID : `${CURRENCY_SOURCE_PREFIX}${code}`;
      balances.push({ sourceId, code, quantity });
    }
  };
  walk(currency, undefined);
  return balances;
}

export function normalizeSharedStash(input: unknown, realm: RealmKey, observedAt: number): InventorySnapshot {
  scanAnswer(input);
  const answer = parseRecord(stashAnswerSchema, input);
  const rawRows = (input as { items: Record<string, unknown>[] }).items;
  const items: ItemObservation[] = [];
  answer.items.forEach((row, index) => {
    if (keepsRow(row)) items.push(observe(row, rawRows[index]!));
  });
  const currency = answer.currency === undefined ? [] : currencyBalances(answer.currency);
  const sources: SourceRead[] = [{ id: SHARED_STASH_SOURCE_ID, status: "fresh", observedAt }];
  if (currency.length === 0) {
    sources.push({ id: NO_CURRENCY_SOURCE_ID, status: "failed", observedAt, kind: "currency" });
  } else {
    for (const balance of currency) sources.push({ id: balance.sourceId, status: "fresh", observedAt, kind: "currency" });
  }
  const snapshot: InventorySnapshot = { version: 1, id: crypto.randomUUID(), realm, observedAt, sources, items, currency };
  return parseSnapshot(JSON.stringify(snapshot));
}
