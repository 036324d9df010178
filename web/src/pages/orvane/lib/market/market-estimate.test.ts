import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { REASONS } from "./market-comparison";
import { estimateMarketPrice, REASON_ASKS, REASON_BASE_ITEM, REASON_EXCLUDED, REASON_TRUNCATED } from "./market-estimate";
import { item, sampleRealm } from "../../testing/ledger-fixtures";
import { listingRow, MARKET_NOW, marketPage, uniqueObservation } from "../../testing/market-fixtures";
import type { InventoryItem, ItemObservation } from "../ledger/types";

beforeEach(() => {
  vi.useFakeTimers({ now: MARKET_NOW, toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
});

const realm = sampleRealm();
const crest = (): InventoryItem => item({ ...uniqueObservation() });
const estimate = (payload: unknown, own = crest()) => estimateMarketPrice(own, realm, payload, MARKET_NOW - 1000);

describe("a market estimate", () => {
  it("reads a page into comparables, groups, a valuation and its reasons", () => {
    const page = marketPage(
      [
        listingRow("a", "3 hr"),
        listingRow("sold", "1 hr", {}, { accepted_offer_id: "offer" }),
        listingRow("eth", "1 hr", { is_ethereal: true }),
        listingRow("b", "2 hr"),
        listingRow("c", "offers"),
      ],
      5,
    );
    const result = estimate(page);
    expect(result).toMatchObject({
      status: "priced",
      low: 2,
      high: 3,
      currency: "HR",
      confidence: "review",
      samples: 2,
      fetchedAt: MARKET_NOW - 1000,
      source: "zarn-market-v1",
      window: "active-current-season",
      comparableUrls: ["https://zarn.example/market/listing/a", "https://zarn.example/market/listing/b"],
    });
    expect(result.reasons).toEqual([REASON_ASKS, REASON_EXCLUDED, REASONS.exact, REASONS.sparse]);
    const market = result.market!;
    expect(market).toMatchObject({ total: 5, received: 5, valid: 4, matching: 3, truncated: false });
    expect(market.queryUrl).toBe(
      "https://api.zarn.example/market/listing?type=item&%24limit=50&%24skip=0&accepted_offer_id=&%24sort%5Bbumped_at%5D=-1" +
        "&is_hardcore=false&is_ladder=true&item.quality.name=Unique&item.name%5B%24regex%5D=%5EHarlequin+Crest%24" +
        "&item.name%5B%24options%5D=i&updated_at%5B%24gte%5D=2026-10-23T00%3A00%3A00.000Z",
    );
    expect(market.valuation).toMatchObject({ method: "exact", confidence: "low", selectedIds: ["a", "b"] });
    expect(market.listings.map((listing) => [listing.id, listing.amount, listing.matches, listing.comparison?.eligible])).toEqual([
      ["a", 3, true, true],
      ["eth", 1, false, true],
      ["b", 2, true, true],
      ["c", undefined, true, true],
    ]);
    expect(market.listings[0]).toMatchObject({
      name: "Harlequin Crest",
      priceText: "3 hr",
      currency: "HR",
      createdAt: Date.parse("2026-11-01T10:00:00.000Z"),
      updatedAt: Date.parse("2026-11-02T10:00:00.000Z"),
      quality: "Unique",
      baseCode: "uap",
      sockets: 0,
      corruptionRolls: [],
      modifiers: [{ name: "item_allskills", values: [2], label: "+2 to All Skills" }],
      differences: [],
    });
    expect(market.listings[1]!.differences).toEqual(["Different ethereal state"]);
    expect(market.groups).toEqual([
      {
        key: market.listings[0]!.groupKey,
        label: "Closest variant · +2 to All Skills (natural roll: 2)",
        count: 3,
        matching: true,
        prices: [{ currency: "HR", count: 2, low: 2, median: 2.5, high: 3 }],
      },
      {
        key: market.listings[1]!.groupKey,
        label: "Different ethereal state · +2 to All Skills (natural roll: 2)",
        count: 1,
        matching: false,
        prices: [{ currency: "HR", count: 1, low: 1, median: 1, high: 1 }],
      },
    ]);
    expect(market.affixSearch).toBeUndefined();
  });

  it("breaks the own rolls down by the natural values the listings show", () => {
    const skills = (value: number) => [{ name: "item_allskills", values: [value], label: `+${value} to All Skills`, priority: 9 }];
    const page = marketPage([listingRow("a", "3 hr", { modifiers: skills(3) }), listingRow("b", "5 hr", { modifiers: skills(3) }), listingRow("c", "1 hr")]);
    const [roll] = estimate(page).market!.rolls;
    expect(roll).toMatchObject({ key: "item_allskills", label: "+2 to All Skills", ownValue: 2 });
    expect(roll!.values).toEqual([
      { value: 2, count: 1, prices: [{ currency: "HR", count: 1, low: 1, median: 1, high: 1 }] },
      { value: 3, count: 2, prices: [{ currency: "HR", count: 2, low: 3, median: 4, high: 5 }] },
    ]);
  });

  it("marks a page of 60 as truncated and some rows excluded even when all 50 read were kept", () => {
    const rows = Array.from({ length: 60 }, (_, index) => listingRow(`l${index}`, "2 hr"));
    const result = estimate(marketPage(rows));
    expect(result.market).toMatchObject({ total: 60, received: 60, valid: 50, truncated: true });
    expect(result.reasons.slice(0, 3)).toEqual([REASON_ASKS, REASON_TRUNCATED, REASON_EXCLUDED]);
  });

  it("leaves two currencies unpriced with both summaries in the evidence", () => {
    const result = estimate(marketPage([listingRow("a", "2 hr"), listingRow("b", "1 wss")]));
    expect(result).toMatchObject({ status: "unpriced", currency: "HR", samples: 0 });
    expect(result).not.toHaveProperty("low");
    expect(result.market!.valuation!.prices.map((summary) => summary.currency)).toEqual(["HR", "WSS"]);
  });

  it("answers an empty page with an unpriced estimate without groups", () => {
    const result = estimate(marketPage([]));
    expect(result).toMatchObject({ status: "unpriced", samples: 0, comparableUrls: [] });
    expect(result.market).toMatchObject({ groups: [], listings: [], valuation: { method: "none", confidence: "insufficient" } });
  });

  it("names the base-item limit for a magic item", () => {
    const ring = item({ ...uniqueObservation({ name: "Ring", baseCode: "rin", attributes: { quality: "magic", modifiers: [] }, raw: {} }) });
    expect(estimate(marketPage([]), ring).reasons.at(-1)).toBe(REASON_BASE_ITEM);
  });

  it.each<[string, unknown, Partial<ItemObservation>?]>([
    ["no page", { total: 1, limit: 50, skip: 50, data: [] }],
    ["a listing whose page address is too long", marketPage([listingRow("é".repeat(400), "2 hr")])],
    ["an own roll label over 1,000 characters", marketPage([]), { raw: { modifiers: [{ name: "item_allskills", values: [2], label: "x".repeat(1001) }] } }],
  ])("refuses %s with the schema error", (_, payload, ownOverrides = {}) => {
    expect(() => estimate(payload, item({ ...uniqueObservation(ownOverrides) }))).toThrow(z.ZodError);
  });
});
