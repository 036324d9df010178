import { describe, expect, it } from "vitest";
import { copyOnRead, freezeObjects } from "./frozen-document";
import { jsonCopy } from "./json-copy";

/** A frozen value with objects in lists, lists in objects, and what JSON's rules change. */
function frozenSample() {
  const listings = Array.from({ length: 3 }, (_, index) => ({ id: `l${index}`, price: { amount: index, gone: undefined } }));
  return freezeObjects({
    market: { listings, rolls: [{ key: "life", values: [1, 2] }] },
    name: "ledger",
    count: 2,
    none: null,
    gone: undefined,
    endless: Infinity,
    items: [{ id: "a", attributes: { quality: "unique", modifiers: [{ name: "m", values: ["x", 1] }] } }, "text", 3, undefined, [{ deep: true }]],
    inventory: { items: [{ id: "b", raw: { location: { page: 1 } } }], sources: [] },
  });
}

/** Every object reached from value, parents first. */
function objectsOf(value: unknown): object[] {
  if (typeof value !== "object" || value === null) return [];
  return [value, ...Object.values(value).flatMap(objectsOf)];
}

describe("a copy made on reading", () => {
  it("reads as jsonCopy of its source, key for key and in the same order", () => {
    const source = frozenSample();
    const copy = copyOnRead(source);
    expect(copy).toStrictEqual(jsonCopy(source));
    expect(JSON.stringify(copy)).toBe(JSON.stringify(source));
    expect(structuredClone(copy)).toStrictEqual(jsonCopy(source));
  });

  it("shares no object with its source or with another copy", () => {
    const source = frozenSample();
    const sourceObjects = new Set(objectsOf(source));
    const first = objectsOf(copyOnRead(source));
    const second = new Set(objectsOf(copyOnRead(source)));
    expect(first.length).toBe(sourceObjects.size);
    expect(first.some((object) => sourceObjects.has(object) || second.has(object))).toBe(false);
  });

  it("can be changed, added to and deleted from at any depth, leaving the source and other copies as they were", () => {
    const source = frozenSample();
    const before = JSON.stringify(source);
    const copy = copyOnRead(source);
    const other = copyOnRead(source);
    const item = copy.items[0] as { attributes: { quality: string; modifiers: { values: unknown[] }[] } };
    item.attributes.quality = "set";
    item.attributes.modifiers[0]!.values.push(2);
    copy.inventory.items.push({ id: "c", raw: { location: { page: 2 } } });
    copy.inventory = { ...copy.inventory, sources: [] };
    delete (copy as { name?: string }).name;
    copy.market.listings[2]!.price.amount = -1;
    copy.market.rolls.pop();

    expect(item.attributes.quality).toBe("set");
    expect(item.attributes.modifiers[0]!.values).toEqual(["x", 1, 2]);
    expect(copy.inventory.items.map((entry) => entry.id)).toEqual(["b", "c"]);
    expect("name" in copy).toBe(false);
    expect(copy.market.listings[2]!.price.amount).toBe(-1);
    expect(copy.market.rolls).toEqual([]);
    expect(JSON.stringify(source)).toBe(before);
    expect(JSON.stringify(other)).toBe(before);
  });
});
