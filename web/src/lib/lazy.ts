/**
 * A value made at its first use and kept from then on: for indexes, collators and lookups that a
 * start showing none of their data should not pay for at load.
 */
export function lazy<T>(make: () => T): () => T {
  let made = false;
  let value: T;
  return () => {
    if (!made) {
      value = make();
      made = true;
    }
    return value;
  };
}

/** A read-only map made at its first use, for exported look-ups that a start should not build. */
export function lazyMap<K, V>(make: () => ReadonlyMap<K, V>): ReadonlyMap<K, V> {
  const map = lazy(make);
  const view: ReadonlyMap<K, V> = {
    get size() {
      return map().size;
    },
    get: (key) => map().get(key),
    has: (key) => map().has(key),
    forEach: (callback, thisArg) => map().forEach((value, key) => callback.call(thisArg, value, key, view)),
    entries: () => map().entries(),
    keys: () => map().keys(),
    values: () => map().values(),
    [Symbol.iterator]: () => map()[Symbol.iterator](),
  };
  return view;
}

/** A read-only set made at its first use, for exported look-ups that a start should not build. */
export function lazySet<T>(make: () => ReadonlySet<T>): ReadonlySet<T> {
  const set = lazy(make);
  const view: ReadonlySet<T> = {
    get size() {
      return set().size;
    },
    has: (value) => set().has(value),
    forEach: (callback, thisArg) => set().forEach((value, same) => callback.call(thisArg, value, same, view)),
    entries: () => set().entries(),
    keys: () => set().keys(),
    values: () => set().values(),
    [Symbol.iterator]: () => set()[Symbol.iterator](),
  };
  return view;
}
