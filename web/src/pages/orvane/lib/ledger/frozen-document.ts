/**
 * How a shared ledger is kept as it was checked. Every object of it is frozen, so a change to any
 * field of any record fails at once. Its lists are read-only by type (`DeepReadonly`): the compiler
 * refuses a push, a sort or an element written into a list that a read answered. They are not frozen
 * too: the web view's engine keeps a frozen list in a slower storage, which made every transaction
 * (each makes the lists anew) and every later walk or copy of a year's ledger markedly slower in the
 * month benchmark.
 */

/**
 * Freezes every object of a JSON value, children first: a frozen object is frozen whole and needs
 * no second walk.
 */
export function freezeObjects<T>(value: T): T {
  if (typeof value === "object" && value !== null) freezeParts(value);
  return value;
}

// The walk allocates nothing and steps over plain values: a month's ledger holds millions of them.
// A list is walked without asking whether it is frozen, as lists are not.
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
 * frozen values: it alone is frozen, and the thousands of records below are not walked again.
 */
export function freezeOver<T extends object>(value: T): T {
  return Object.freeze(value);
}

/** Whether value was frozen by `freezeObjects` or `freezeOver`, which freeze its objects before it. */
export function objectsFrozen(value: unknown): boolean {
  return typeof value === "object" && value !== null && Object.isFrozen(value);
}

/** Each value that a check passed, frozen, with that check. */
const checkedBy = new WeakMap<object, unknown>();

/** Freezes value and counts it as passed by check: `trustedAs(value, check)` then answers true. */
export function trustAs<T extends object>(value: T, check: unknown): T {
  freezeObjects(value);
  checkedBy.set(value, check);
  return value;
}

/**
 * trustAs for a value that `freezeObjects` has just frozen as part of a larger one: it is not walked
 * again, since the engine's answer to whether an object is frozen costs a look at each of its fields.
 */
export function trustFrozenAs(value: object, check: unknown): void {
  checkedBy.set(value, check);
}

/** Whether check passed value as it is: it is frozen, so it still is what check passed. */
export function trustedAs(value: unknown, check: unknown): boolean {
  return typeof value === "object" && value !== null && checkedBy.get(value) === check;
}
