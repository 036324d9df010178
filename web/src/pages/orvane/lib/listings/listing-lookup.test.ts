import { describe, expect, it } from "vitest";
import { canonical } from "./listing-echo";
import { listingLookupUrl, LOOKUP_ABSENCE_MESSAGE, LOOKUP_HASHES_MESSAGE, lookupPage, MARKET_LISTING_URL } from "./listing-lookup";
import { liveRealm } from "../../testing/ledger-fixtures";

const realm = { ...liveRealm(), ownerId: "u1" };

describe("listingLookupUrl", () => {
  it("writes the creation query of the one hash", () => {
    expect(listingLookupUrl(realm, ["abc"])).toBe(
      `${MARKET_LISTING_URL}?type=item&%24limit=10&%24skip=0&%24sort%5Bbumped_at%5D=-1&user_id=u1&is_hardcore=false&is_ladder=true&accepted_offer_id=&item.hash%5B%24in%5D%5B0%5D=abc`,
    );
  });

  it("drops repeated hashes and leaves out the offer filter for a recovery", () => {
    const url = new URL(listingLookupUrl({ ...realm, hardcore: true }, ["a", "a", "b c"], true));
    expect([...url.searchParams].slice(4)).toEqual([
      ["user_id", "u1"],
      ["is_hardcore", "true"],
      ["is_ladder", "true"],
      ["item.hash[$in][0]", "a"],
      ["item.hash[$in][1]", "b c"],
    ]);
    expect(url.search).toContain("b+c");
  });

  it.each<[string, unknown[]]>([
    ["no hash", []],
    ["21 distinct hashes", Array.from({ length: 21 }, (_, i) => `h${i}`)],
    ["an empty hash", [""]],
    ["a hash of 501 characters", ["h".repeat(501)]],
    ["a hash that is not text", [7]],
  ])("refuses %s", (_name, hashes) => {
    expect(() => listingLookupUrl(realm, hashes)).toThrow(LOOKUP_HASHES_MESSAGE);
  });

  it("accepts 20 distinct hashes among repeats", () => {
    const hashes = Array.from({ length: 40 }, (_, i) => `h${i % 20}`);
    expect(new URL(listingLookupUrl(realm, hashes)).searchParams.get("item.hash[$in][19]")).toBe("h19");
  });
});

describe("lookupPage", () => {
  const page = (overrides: Record<string, unknown> = {}) => ({ total: 0, limit: 10, skip: 0, data: [], ...overrides });

  it("reads a consistent page, ignoring other fields", () => {
    expect(lookupPage(page({ extra: 1 }))).toEqual(page());
    expect(lookupPage(page({ total: 3, data: [{ _id: "x" }] }))).toEqual(page({ total: 3, data: [{ _id: "x" }] }));
  });

  it.each<[string, unknown]>([
    ["a total of 0 with one row", page({ data: [{}] })],
    ["a limit of 11", page({ limit: 11 })],
    ["a limit of 0", page({ limit: 0 })],
    ["a skip of 1", page({ skip: 1 })],
    ["more rows than the limit", page({ total: 5, limit: 2, data: [{}, {}, {}] })],
    ["eleven rows", page({ total: 11, data: Array.from({ length: 11 }, () => ({})) })],
    ["a missing total", { limit: 10, skip: 0, data: [] }],
    ["a fractional total", page({ total: 0.5 })],
    ["rows that are not a list", page({ data: {} })],
    ["no record", [page()]],
  ])("refuses %s", (_name, value) => {
    expect(() => lookupPage(value)).toThrow(LOOKUP_ABSENCE_MESSAGE);
  });
});

describe("canonical", () => {
  it("sorts record keys by UTF-16 code units and keeps list order", () => {
    expect(canonical({ b: [2, { d: 1, c: null }], a: "x", B: true, "\u00e9": 1 })).toBe('{"B":true,"a":"x","b":[2,{"c":null,"d":1}],"é":1}');
    expect(canonical([1, 2])).not.toBe(canonical([2, 1]));
  });
});
