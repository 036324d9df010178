import { expect, it, vi } from "vitest";
import { lazy, lazyMap } from "./lazy";

it("makes a value at the first use only, and keeps it, undefined included", () => {
  const make = vi.fn(() => undefined);
  const value = lazy(make);
  expect(make).not.toHaveBeenCalled();
  expect(value()).toBeUndefined();
  expect(value()).toBeUndefined();
  expect(make).toHaveBeenCalledTimes(1);
});

it("makes a map at its first use and then answers every read-only call as the map does", () => {
  const entries: [string, number][] = [["a", 1], ["b", 2]];
  const make = vi.fn(() => new Map(entries));
  const map = lazyMap(make);
  expect(make).not.toHaveBeenCalled();
  expect([map.size, map.get("b"), map.get("c"), map.has("a"), map.has("c")]).toEqual([2, 2, undefined, true, false]);
  expect([[...map], [...map.entries()], [...map.keys()], [...map.values()]]).toEqual([entries, entries, ["a", "b"], [1, 2]]);
  const seen: unknown[] = [];
  map.forEach(function (this: unknown, value, key, owner) {
    seen.push([key, value, owner === map, this]);
  }, "context");
  expect(seen).toEqual([["a", 1, true, "context"], ["b", 2, true, "context"]]);
  expect(make).toHaveBeenCalledTimes(1);
});
