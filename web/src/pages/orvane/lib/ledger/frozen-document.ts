import { copyLevel, jsonCopy } from "./json-copy";

/** Values whose every object is frozen by `freezeObjects`: the repository shares them, never changes them. */
const frozenValues = new WeakSet<object>();

/**
 * Freezes every object of a JSON value, children first, so a frozen object needs no second walk.
 * Arrays are left as they are: freezing an array converts its storage in the web view's engine,
 * which made freezing a month's ledger take three times as long and every later read of it
 * slower, and the repository's mutations only add to lists of their own working copy.
 */
export function freezeObjects<T>(value: T): T {
  if (typeof value === "object" && value !== null) {
    freezeParts(value);
    frozenValues.add(value);
  }
  return value;
}

// The walk allocates nothing and steps over plain values: a month's ledger holds millions of them.
function freezeParts(value: object): void {
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length; index += 1) {
      const part: unknown = value[index];
      if (typeof part === "object" && part !== null) freezeParts(part);
    }
    return;
  }
  if (Object.isFrozen(value)) return;
  for (const key in value) {
    const part: unknown = (value as Record<string, unknown>)[key];
    if (typeof part === "object" && part !== null) freezeParts(part);
  }
  Object.freeze(value);
}

/**
 * freezeObjects for an object whose every field is a plain value, a frozen value or a list of
 * frozen values: it alone is frozen, and the thousands of records below it are not walked again.
 */
export function freezeOver<T extends object>(value: T): T {
  Object.freeze(value);
  frozenValues.add(value);
  return value;
}

export function objectsFrozen(value: unknown): boolean {
  return typeof value === "object" && value !== null && frozenValues.has(value);
}

/**
 * A copy of a frozen JSON value, by `jsonCopy`'s rules, that copies each nested object when the
 * caller first reads it: a caller pays only for what it reads, and a month's market evidence is not
 * copied for a view that shows a few rows of it. An object or list that holds no object is copied at
 * once, since an accessor costs more than its copy. The copy can be changed freely at any depth and
 * shares no object with the source.
 */
export function copyOnRead<T>(source: T): T {
  return lazyCopy(source) as T;
}

/** Whether value is copied at once: a plain value, or an object or list that holds no object of its own. */
function eager(value: unknown): boolean {
  if (typeof value !== "object" || value === null) return true;
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length; index += 1) {
      const element: unknown = value[index];
      if (typeof element === "object" && element !== null) return false;
    }
    return true;
  }
  for (const key in value) {
    const field: unknown = (value as Record<string, unknown>)[key];
    if (typeof field === "object" && field !== null) return false;
  }
  return true;
}

function lazyCopy(value: unknown): unknown {
  if (eager(value)) return jsonCopy(value);
  // A list is copied at once, each of its objects on reading.
  if (Array.isArray(value)) return copyLevel(value, lazyCopy);
  const copy: Record<string, unknown> = {};
  for (const key of Object.keys(value as object)) {
    const field: unknown = (value as Record<string, unknown>)[key];
    if (field === undefined || typeof field === "function") continue;
    if (eager(field)) {
      copy[key] = jsonCopy(field);
      continue;
    }
    // The field stays an accessor: turning it into a plain value at its first read changes the
    // object's shape, which in the web view's engine costs more than the accessor's later calls.
    let copied: unknown;
    let made = false;
    Object.defineProperty(copy, key, {
      enumerable: true,
      configurable: true,
      get: () => {
        if (!made) {
          copied = lazyCopy(field);
          made = true;
        }
        return copied;
      },
      set: (next: unknown) => {
        copied = next;
        made = true;
      },
    });
  }
  return copy;
}
