import type { Draft, Writable } from "./types";

/**
 * Deep copy of JSON data, with JSON's rules for what is not JSON (an undefined field is left out,
 * an undefined list element and a number that is not finite become null). Walking the value is
 * many times cheaper than writing and parsing its text, and cheaper still than a structured clone.
 */
export function jsonCopy<T>(value: T): Draft<T> {
  return copyLevel(value) as Draft<T>;
}

/**
 * jsonCopy(value), with the frozen objects below its top level shared rather than copied: they are
 * checked records, which the page never changes, so a snapshot's checked observations reach the new
 * inventory without a second copy of their records.
 */
export function copySharingFrozen<T>(value: T): Writable<T> {
  return copyLevel(value, copyUnfrozen) as Writable<T>;
}

function copyUnfrozen(value: unknown): unknown {
  if (typeof value !== "object" || value === null || Array.isArray(value) || !Object.isFrozen(value)) return copyLevel(value, copyUnfrozen);
  return value;
}

function copyElement(element: unknown, copyPart: (part: unknown) => unknown = copyLevel): unknown {
  return element === undefined || typeof element === "function" ? null : copyPart(element);
}

/** One level of jsonCopy(value); copyPart copies what lies below it. */
function copyLevel(value: unknown, copyPart: (part: unknown) => unknown = copyLevel): unknown {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) {
    const list = new Array<unknown>(value.length);
    for (let index = 0; index < value.length; index += 1) list[index] = copyElement(value[index], copyPart);
    return list;
  }
  const record: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    const field: unknown = (value as Record<string, unknown>)[key];
    if (field !== undefined && typeof field !== "function") record[key] = copyPart(field);
  }
  return record;
}
