/**
 * Whether freezing takes lists too. The tests turn it on, so that a change to any part of a shared
 * ledger, a push into a nested list included, fails there at once. The page leaves lists unfrozen:
 * a frozen list changes its storage in the web view's engine, and on a year's ledger (49 MiB) that
 * made the start 29 % slower, a price check of four items take 35 % more processor time (4.2 s to
 * 5.6 s) and the program's peak memory 13 % higher (1,087 to 1,230 MiB), in the month benchmark.
 */
let listsFrozen = false;

/** Freezes lists with the objects from now on; the test set-up's switch. */
export function freezeListsToo(): void {
  listsFrozen = true;
}

/**
 * Freezes every object of a JSON value, children first: a frozen object is frozen whole and needs
 * no second walk.
 */
export function freezeObjects<T>(value: T): T {
  if (typeof value === "object" && value !== null) freezeParts(value);
  return value;
}

// The walk allocates nothing and steps over plain values: a month's ledger holds millions of them.
// A list is walked without asking whether it is frozen, as lists mostly are not.
function freezeParts(value: object): void {
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length; index += 1) {
      const part: unknown = value[index];
      if (typeof part === "object" && part !== null) freezeParts(part);
    }
    if (listsFrozen) Object.freeze(value);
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
 * frozen values: it and its lists alone are frozen, and the thousands of records below are not walked again.
 */
export function freezeOver<T extends object>(value: T): T {
  if (listsFrozen) for (const field of Object.values(value)) if (Array.isArray(field)) Object.freeze(field);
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
