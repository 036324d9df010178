import { describe, expect, it } from "vitest";
import { freezeObjects } from "./frozen-document";
import { copySharingFrozen, jsonCopy } from "./json-copy";

describe("a copy sharing frozen objects", () => {
  it("reads as jsonCopy, shares the frozen objects below its top and copies every other object and list", () => {
    const attributes = freezeObjects({ quality: "unique", modifiers: [{ name: "m", values: [1] }] });
    const value = freezeObjects({ items: [{ id: "a", attributes }], endless: Infinity, gone: undefined });
    const copy = copySharingFrozen(value);

    expect(copy).toStrictEqual(jsonCopy(value));
    expect(copy).not.toBe(value);
    expect(copy.items).not.toBe(value.items);
    expect(copy.items[0]).toBe(value.items[0]);
    const loose = { page: 1 };
    const unfrozen = copySharingFrozen({ items: [{ id: "a", attributes, loose }] });
    expect(unfrozen.items[0]).not.toBe(value.items[0]);
    expect(unfrozen.items[0]!.attributes).toBe(attributes);
    expect(unfrozen.items[0]!.loose).not.toBe(loose);
    expect(unfrozen.items[0]!.loose).toEqual(loose);
  });
});
