import { describe, expect, it } from "vitest";
import { boundedText, cutText } from "./bounded-text";
import { affixSearchSchema, estimateSchema, listingSchema, realmSchema } from "./schema";
import type { Draft, MarketEvidence } from "../types";
import { attempt, marketEstimate, sampleRealm } from "../../../testing/ledger-fixtures";
import { ASTRAL, itKeepsTextLimits, sized, type TextLimit } from "../../../testing/text-limits";

const URL_PREFIX = "https://example.test/";

const estimateWith = (change: (market: Draft<MarketEvidence>) => void) => {
  const estimate = marketEstimate();
  change(estimate.market!);
  return estimateSchema.safeParse(estimate).success;
};

// The limits of the records the ledger keeps; each domain's test holds those of what it reads.
const LIMITS: TextLimit[] = [
  ["ledger record", "realm ownerId", 500, (text) => realmSchema.safeParse({ ...sampleRealm(), ownerId: text }).success],
  ["ledger record", "listing attempt note", 2000, (text) => listingSchema.safeParse(attempt({ note: text })).success],
  ["ledger record", "listing attempt error", 1000, (text) => listingSchema.safeParse(attempt({ state: "failed", error: text })).success],
  [
    "ledger record",
    "submission priceText",
    500,
    (text) => listingSchema.safeParse(attempt({ submission: { ...attempt().submission!, priceText: text } })).success,
  ],
  [
    "ledger record",
    "submission fingerprint",
    100_000,
    (text) => listingSchema.safeParse(attempt({ submission: { ...attempt().submission!, fingerprint: text } })).success,
  ],
  ["estimate", "comparable name", 500, (text) => estimateWith((market) => (market.listings[0]!.name = text))],
  ["estimate", "comparable modifier label", 1000, (text) => estimateWith((market) => (market.listings[0]!.modifiers[0]!.label = text))],
  ["estimate", "comparable priceText", 2000, (text) => estimateWith((market) => (market.listings[0]!.priceText = text))],
  ["estimate", "comparable groupKey", 20_000, (text) => estimateWith((market) => (market.listings[0]!.groupKey = text))],
  ["estimate", "comparable url", 1000, (text) => estimateWith((market) => (market.listings[0]!.url = text)), URL_PREFIX],
  ["estimate", "evidence queryUrl", 8192, (text) => estimateWith((market) => (market.queryUrl = text)), URL_PREFIX],
  ["estimate", "price group label", 2000, (text) => estimateWith((market) => (market.groups[0]!.label = text))],
  ["affix search profile", "key", 500, (text) => affixSearchSchema.safeParse({ version: 1, keys: [text] }).success],
  ["affix search profile", "evidence label", 1000, (text) => estimateWith((market) => (market.affixSearch!.labels[0] = text))],
];

describe("text limits in UTF-16 code units", () => {
  itKeepsTextLimits(LIMITS);

  it("refuses with the issue and message of zod's own length checks", () => {
    const refusal = (schema: ReturnType<typeof boundedText>, value: string) => schema.safeParse(value).error?.issues;
    expect(refusal(boundedText(1, 4), sized(5, true))).toEqual([
      { origin: "string", code: "too_big", maximum: 4, inclusive: true, path: [], message: "Too big: expected string to have <=4 characters" },
    ]);
    expect(refusal(boundedText(1, 4), "")).toEqual([
      { origin: "string", code: "too_small", minimum: 1, inclusive: true, path: [], message: "Too small: expected string to have >=1 characters" },
    ]);
    expect(refusal(boundedText(0, 4), "")).toBeUndefined();
  });
});

describe("cutting a text to a number of code units", () => {
  it.each([
    ["a text within the limit stays whole", "ab", 4, "ab"],
    ["ASCII is cut at the limit", "abcdef", 4, "abcd"],
    ["a pair that ends at the limit is kept", `ab${ASTRAL}c`, 4, `ab${ASTRAL}`],
    ["a pair the limit would split is left out", `abc${ASTRAL}`, 4, "abc"],
    ["astral characters only", ASTRAL.repeat(3), 5, ASTRAL.repeat(2)],
  ])("%s", (_case, text, max, cut) => {
    expect(cutText(text, max)).toBe(cut);
    // A lone surrogate would make the saved ledger unreadable to the host's JSON reader.
    expect(JSON.stringify(cutText(text, max))).not.toMatch(/\\ud[89a-f]/i);
  });
});
