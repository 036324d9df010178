import { jsonCopy } from "./json-copy";

/** Values frozen to their last nested object: nothing can change them, so they may be shared. */
const deeplyFrozen = new WeakSet<object>();

/** Freezes a JSON value and everything in it; parts already frozen by this function are skipped. */
export function deepFreeze<T>(value: T): T {
  if (typeof value !== "object" || value === null || deeplyFrozen.has(value)) return value;
  for (const part of Object.values(value)) deepFreeze(part);
  Object.freeze(value);
  deeplyFrozen.add(value);
  return value;
}

export function isDeeplyFrozen(value: unknown): boolean {
  return typeof value === "object" && value !== null && deeplyFrozen.has(value);
}

/**
 * A copy of a deeply frozen record that copies each of its fields when it is first read, so a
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
