import { nextTurn, turnDue } from "@/lib/page-turns";
import { objectsFrozen } from "./frozen-document";

/** The quoted texts of object keys, written once: a ledger's records repeat a few dozen keys. */
const quotedKeys = new Map<string, string>();

function quotedKey(key: string): string {
  let text = quotedKeys.get(key);
  if (text === undefined) quotedKeys.set(key, (text = `${JSON.stringify(key)}:`));
  return text;
}

/** How an object's keys stand: in ascending order, out of it, or with one that starts with a digit. */
const IN_ORDER = 0;
const OUT_OF_ORDER = 1;
const DIGIT_KEY = 2;

// Objects list keys that read as array indexes first, whatever their order; such a key starts with a digit.
function keyOrder(keys: readonly string[]): number {
  let order = IN_ORDER;
  for (let at = 0; at < keys.length; at += 1) {
    const code = keys[at]!.charCodeAt(0);
    if (code >= 0x30 && code <= 0x39) return DIGIT_KEY;
    if (at > 0 && keys[at - 1]! >= keys[at]!) order = OUT_OF_ORDER;
  }
  return order;
}

/** Beyond this many key lists kept, objects of new shapes are sorted each time. */
const MAX_SORTED_ORDERS = 1024;

/** Sorted key lists by an object's first key: the records of one list share their keys. */
const sortedOrders = new Map<string, string[][]>();
let sortedOrderCount = 0;

function holdsAll(value: object, keys: readonly string[]): boolean {
  for (let at = 0; at < keys.length; at += 1) if (!Object.hasOwn(value, keys[at]!)) return false;
  return true;
}

/** keys in ascending order; a list of as many keys, all of them value's, is that order. */
function sortedKeys(value: object, keys: string[]): string[] {
  const first = keys[0]!;
  const known = sortedOrders.get(first);
  if (known !== undefined) {
    for (const order of known) if (order.length === keys.length && holdsAll(value, order)) return order;
  }
  keys.sort();
  if (sortedOrderCount < MAX_SORTED_ORDERS) {
    sortedOrderCount += 1;
    if (known === undefined) sortedOrders.set(first, [keys]);
    else known.push(keys);
  }
  return keys;
}

/**
 * Sets target's own member key, an own "__proto__" too, which an assignment would take for the
 * prototype. The copies stay plain objects, over which the engine's writer is fastest.
 */
function putMember(target: Record<string, unknown>, key: string, member: unknown): void {
  if (key === "__proto__") Object.defineProperty(target, key, { value: member, enumerable: true, writable: true, configurable: true });
  else target[key] = member;
}

/** Marks a value that sortedCopy cannot copy in key order. */
const UNSORTABLE = Symbol("unsortable");

/**
 * value with the members of each of its objects in ascending order of their keys, the parts
 * already in that order kept as they are; UNSORTABLE when an object has a key that starts with a
 * digit, which a new object could list out of that order.
 */
function sortedCopy(value: unknown): unknown {
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) {
    let copy: unknown[] | undefined;
    for (let at = 0; at < value.length; at += 1) {
      const element: unknown = value[at];
      const sorted = sortedCopy(element);
      if (sorted === UNSORTABLE) return UNSORTABLE;
      if (sorted !== element) (copy ??= value.slice())[at] = sorted;
    }
    return copy ?? value;
  }
  const keys = Object.keys(value);
  const order = keyOrder(keys);
  if (order === DIGIT_KEY) return UNSORTABLE;
  const members = value as Record<string, unknown>;
  const inOrder = order === IN_ORDER;
  let copy: Record<string, unknown> | undefined = inOrder ? undefined : {};
  for (const key of inOrder ? keys : sortedKeys(value, keys)) {
    const member = members[key];
    const sorted = sortedCopy(member);
    if (sorted === UNSORTABLE) return UNSORTABLE;
    if (copy) putMember(copy, key, sorted);
    else if (sorted !== member) putMember((copy = { ...members }), key, sorted);
  }
  return copy ?? value;
}

/**
 * JSON.stringify(value) with the members of every object in ascending order of their keys: the
 * host's compact form of the value, which the host then stores as it came and, where a save copies
 * it from the base its changes are against (`host/kept-base.ts`), need not read again. Keys compare
 * as UTF-16, which orders them as the host's UTF-8 bytes do but for the rare ones beyond the
 * surrogates; the host reads a text it finds out of its form as any other. The engine's writer is
 * faster over a copy made in that order than a text written here part by part, which is left for an
 * object whose keys a copy could list out of order.
 */
export function canonicalText(value: unknown): string | undefined {
  const sorted = sortedCopy(value);
  if (sorted !== UNSORTABLE) return JSON.stringify(sorted) as string | undefined;
  const pieces: string[] = [];
  writePieces(pieces, value);
  // Joined once, into one flat string: a string grown by appending is a tree of its parts.
  return pieces.join("");
}

/** Appends the pieces of value's text, "null" for a value JSON.stringify writes none of in a list. */
function writePieces(pieces: string[], value: unknown): boolean {
  if (typeof value !== "object" || value === null) {
    const text = JSON.stringify(value) as string | undefined;
    if (text === undefined) return false;
    pieces.push(text);
    return true;
  }
  if (Array.isArray(value)) {
    pieces.push("[");
    for (let at = 0; at < value.length; at += 1) {
      if (at > 0) pieces.push(",");
      if (!writePieces(pieces, value[at])) pieces.push("null");
    }
    pieces.push("]");
    return true;
  }
  const keys = Object.keys(value);
  if (keyOrder(keys) !== IN_ORDER) keys.sort();
  pieces.push("{");
  let first = true;
  for (const key of keys) {
    const member: unknown = (value as Record<string, unknown>)[key];
    if (member === undefined || typeof member === "function" || typeof member === "symbol") continue;
    if (!first) pieces.push(",");
    pieces.push(quotedKey(key));
    first = false;
    writePieces(pieces, member);
  }
  pieces.push("}");
  return true;
}

/** The texts of the records and fields of trusted ledgers, written once: they never change. */
const texts = new WeakMap<object, string>();

function keptText(value: unknown): string | undefined {
  if (typeof value !== "object" || value === null) return canonicalText(value);
  let text = texts.get(value);
  if (text === undefined) texts.set(value, (text = canonicalText(value)!));
  return text;
}

/** The objects a ledger's text is split through: the document's own members and theirs (the inventory's items). */
const SPLIT_OBJECT_LEVELS = 2;

/**
 * Appends value's text to parts: a list as the kept texts of its elements, an object within
 * objectLevels as its members, anything else as its kept text. The page gets turns between the
 * elements it writes.
 */
async function pushParts(parts: string[], value: unknown, objectLevels: number): Promise<void> {
  if (Array.isArray(value)) {
    parts.push("[");
    for (let index = 0; index < value.length; index += 1) {
      parts.push(index > 0 ? "," : "", keptText(value[index]) ?? "null");
      if (turnDue()) await nextTurn();
    }
    parts.push("]");
    return;
  }
  if (objectLevels === 0 || typeof value !== "object" || value === null) {
    parts.push(keptText(value) ?? "null");
    return;
  }
  const members = value as Record<string, unknown>;
  let separator = "{";
  for (const name of Object.keys(members).sort()) {
    const member = members[name];
    if (member === undefined || typeof member === "function" || typeof member === "symbol") continue;
    parts.push(separator, quotedKey(name));
    separator = ",";
    await pushParts(parts, member, objectLevels - 1);
  }
  parts.push(separator === "{" ? "{}" : "}");
}

/**
 * canonicalText(document), in parts to be joined once by the caller. A trusted ledger is written
 * from the kept texts of its fields and of the records of its lists, so a save writes only what its
 * transaction added or changed, and its many megabytes are copied once, into the text that leaves
 * the page, not once for each list and again for the whole. The page gets turns between the
 * records it writes.
 */
export async function ledgerTextParts(document: unknown): Promise<string[]> {
  if (!objectsFrozen(document)) return [canonicalText(document) ?? "null"];
  const parts: string[] = [];
  await pushParts(parts, document, SPLIT_OBJECT_LEVELS);
  return parts;
}

/** The wait before texts are written ahead, by then the first picture after a load is drawn. */
const AHEAD_DELAY_MS = 1000;

/**
 * Writes the kept texts of a trusted ledger's fields and records ahead, with turns of the page
 * between, so that the first save after a load copies texts instead of writing a year's records
 * while the user waits; then hands the ledger's parts to written. A save that comes first writes
 * what is still missing itself.
 */
export function writeTextsAhead(document: unknown, written?: (parts: string[]) => void): void {
  if (!objectsFrozen(document)) return;
  const write = async () => {
    const parts = await ledgerTextParts(document);
    written?.(parts);
  };
  // A wait, not a turn: the page's start goes first.
  setTimeout(() => void write(), AHEAD_DELAY_MS);
}
