import { jsonCopy } from "./json-copy";

/** Values whose every object is frozen by `freezeObjects`: the repository shares them, never changes them. */
const frozenValues = new WeakSet<object>();

/**
 * Freezes every object of a JSON value, children first, so a frozen object needs no second walk.
 * Arrays are left as they are: freezing an array converts its storage in the web view's engine,
 * which made freezing a month's ledger take three times as long and every later read of it
 * slower, and the repository's mutations only add to lists of their own working copy.
 */
export function freezeObjects<T>(value: T): T {
  freezeParts(value);
  if (typeof value === "object" && value !== null) frozenValues.add(value);
  return value;
}

function freezeParts(value: unknown): void {
  if (typeof value !== "object" || value === null || Object.isFrozen(value)) return;
  for (const part of Object.values(value)) freezeParts(part);
  if (!Array.isArray(value)) Object.freeze(value);
}

export function objectsFrozen(value: unknown): boolean {
  return typeof value === "object" && value !== null && frozenValues.has(value);
}

/**
 * A copy of a frozen record that copies each of its fields when it is first read, so a
 * caller pays only for what it reads. It can be changed freely and shares nothing with the source.
 */
export function copyOnRead<T extends object>(source: T): T {
  const copy = {} as T;
  for (const key of Object.keys(source) as (keyof T & string)[]) {
    const settle = (value: unknown) => Object.defineProperty(copy, key, { value, writable: true, enumerable: true, configurable: true });
    Object.defineProperty(copy, key, {
      enumerable: true,
      configurable: true,
      get: () => {
        const value = jsonCopy(source[key]);
        settle(value);
        return value;
      },
      set: settle,
    });
  }
  return copy;
}
