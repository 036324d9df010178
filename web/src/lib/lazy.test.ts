import { expect, it, vi } from "vitest";
import { lazy, lazyMap, lazySet } from "./lazy";

it("makes a value at the first use only, and keeps it, undefined included", () => {
  const make = vi.fn(() => undefined);
  const value = lazy(make);
  expect(make).not.toHaveBeenCalled();
  expect(value()).toBeUndefined();
  expect(value()).toBeUndefined();
  expect(make).toHaveBeenCalledTimes(1);
});

it("makes a map at its first use and then answers every read-only call as the map does", () => {
  const entries: [string, number][] = [
    ["a", 1],
    ["b", 2],
  ];
  const make = vi.fn(() => new Map(entries));
  const map = lazyMap(make);
  expect(make).not.toHaveBeenCalled();
  expect([map.size, map.get("b"), map.get("c"), map.has("a"), map.has("c")]).toEqual([2, 2, undefined, true, false]);
  expect([[...map], [...map.entries()], [...map.keys()], [...map.values()]]).toEqual([entries, entries, ["a", "b"], [1, 2]]);
  const seen: unknown[] = [];
  map.forEach(function (this: unknown, value, key, owner) {
    seen.push([key, value, owner === map, this]);
  }, "context");
  expect(seen).toEqual([
    ["a", 1, true, "context"],
    ["b", 2, true, "context"],
  ]);
  expect(make).toHaveBeenCalledTimes(1);
});

it("makes a set at its first use and then answers every read-only call as the set does", () => {
  const make = vi.fn(() => new Set(["a", "b"]));
  const set = lazySet(make);
  expect(make).not.toHaveBeenCalled();
  expect([set.size, set.has("a"), set.has("c")]).toEqual([2, true, false]);
  expect([[...set], [...set.entries()], [...set.keys()], [...set.values()]]).toEqual([
    ["a", "b"],
    [
      ["a", "a"],
      ["b", "b"],
    ],
    ["a", "b"],
    ["a", "b"],
  ]);
  const seen: unknown[] = [];
  set.forEach(function (this: unknown, value, same, owner) {
    seen.push([value, same, owner === set, this]);
  }, "context");
  expect(seen).toEqual([
    ["a", "a", true, "context"],
    ["b", "b", true, "context"],
  ]);
  expect(make).toHaveBeenCalledTimes(1);
});
