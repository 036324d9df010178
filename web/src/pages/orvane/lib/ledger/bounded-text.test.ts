import { describe, expect, it } from "vitest";
import { BUILD_SETTINGS } from "../../../../build-settings";
import { createManualCore } from "../connection/manual-core";
import { manualResponse } from "../connection/manual-response";
import { BROKER, createManualSignIn } from "../connection/manual-sign-in";
import { normalizeSharedStash, parseSnapshot } from "../inventory/snapshot-import";
import { parseListingInput } from "../listings/listing-input";
import { listingSchema as marketRowSchema } from "../market/market-page";
import { boundedText, cutText } from "./bounded-text";
import { affixSearchSchema, estimateSchema, listingSchema, realmSchema } from "./schema";
import type { MarketEvidence } from "./types";
import { attempt, liveRealm, marketEstimate, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import { stashRow } from "../../testing/listing-harness";
import { listingRow } from "../../testing/market-fixtures";

/** Two UTF-16 code units, one code point. */
const ASTRAL = "\u{1F525}";
const URL_PREFIX = "https://example.test/";

/** A text of exactly `units` code units: astral characters, then one "a" when the count is odd. */
function sized(units: number, astral: boolean): string {
  return astral ? ASTRAL.repeat(Math.floor(units / 2)) + "a".repeat(units % 2) : "a".repeat(units);
}

const passes = (run: () => unknown) => {
  try {
    run();
    return true;
  } catch {
    return false;
  }
};

/** Runs the broker's three answers through a sign-in, with `override` laid over them; true when it connects. */
async function signsIn(override: { state?: string; accessToken?: string; _id?: string; account?: string }) {
  const answers: Record<string, unknown> = {
    "/start": { authUrl: `https://${BUILD_SETTINGS.siteDomain}/`, state: override.state ?? "s" },
    "/poll": { accessToken: override.accessToken ?? "t", expiresIn: 3600 },
    "/me": { user: { _id: override._id ?? "o", username: "u", game: { accounts: [override.account ?? "a"] } } },
  };
  const fetch = (url: string) => {
    const route = Object.keys(answers).find((path) => url.slice(BROKER.length).startsWith(path))!;
    return Promise.resolve(manualResponse(200, [], JSON.stringify(answers[route])));
  };
  const repository = () => {
    throw new Error("no repository while signing in");
  };
  const core = createManualCore({ fetch, open: () => Promise.resolve(), repository });
  const ops = createManualSignIn(core);
  await ops.signIn();
  await ops.finishSignIn();
  return core.view().phase === "connected";
}

const estimateWith = (change: (market: MarketEvidence) => void) => {
  const estimate = marketEstimate();
  change(estimate.market!);
  return estimateSchema.safeParse(estimate).success;
};

type Accepts = (text: string) => boolean | Promise<boolean>;

const LIMITS: [family: string, field: string, limit: number, accepts: Accepts, prefix?: string][] = [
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
  ["snapshot", "item name", 500, (text) => passes(() => parseSnapshot(JSON.stringify(snapshot({ items: [observation({ name: text })] }))))],
  ["snapshot", "stash row base id", 500, (text) => passes(() => normalizeSharedStash({ items: [stashRow({ base: { id: text } })] }, liveRealm(), 1000))],
  ["market row", "item name", 500, (text) => marketRowSchema.safeParse(listingRow("l1", "1 HR", { name: text })).success],
  [
    "market row",
    "modifier label",
    1000,
    (text) => marketRowSchema.safeParse(listingRow("l1", "1 HR", { modifiers: [{ name: "m", values: [1], label: text }] })).success,
  ],
  ["market row", "price", 2000, (text) => marketRowSchema.safeParse(listingRow("l1", text)).success],
  ["estimate", "comparable name", 500, (text) => estimateWith((market) => (market.listings[0]!.name = text))],
  ["estimate", "comparable modifier label", 1000, (text) => estimateWith((market) => (market.listings[0]!.modifiers[0]!.label = text))],
  ["estimate", "comparable priceText", 2000, (text) => estimateWith((market) => (market.listings[0]!.priceText = text))],
  ["estimate", "comparable groupKey", 20_000, (text) => estimateWith((market) => (market.listings[0]!.groupKey = text))],
  ["estimate", "comparable url", 1000, (text) => estimateWith((market) => (market.listings[0]!.url = text)), URL_PREFIX],
  ["estimate", "evidence queryUrl", 8192, (text) => estimateWith((market) => (market.queryUrl = text)), URL_PREFIX],
  ["estimate", "price group label", 2000, (text) => estimateWith((market) => (market.groups[0]!.label = text))],
  ["listing input", "itemId", 500, (text) => passes(() => parseListingInput({ itemId: text, revision: 1, amount: 1, currency: "HR", note: "" }))],
  ["listing input", "note", 300, (text) => passes(() => parseListingInput({ itemId: "item-1", revision: 1, amount: 1, currency: "HR", note: text }))],
  ["affix search profile", "key", 500, (text) => affixSearchSchema.safeParse({ version: 1, keys: [text] }).success],
  ["affix search profile", "evidence label", 1000, (text) => estimateWith((market) => (market.affixSearch!.labels[0] = text))],
  ["sign-in answer", "state", 2048, (text) => signsIn({ state: text })],
  ["sign-in answer", "accessToken", 20_000, (text) => signsIn({ accessToken: text })],
  ["sign-in answer", "user _id", 500, (text) => signsIn({ _id: text })],
  ["sign-in answer", "account", 100, (text) => signsIn({ account: text })],
];

const CASES = LIMITS.flatMap(([family, field, limit, accepts, prefix = ""]) =>
  (["astral", "ASCII"] as const).map((kind) => [family, field, limit, kind, accepts, prefix] as const),
);

describe("text limits in UTF-16 code units", () => {
  it.each(CASES)("%s %s: %i units pass and one more fails, in %s", async (_family, _field, limit, kind, accepts, prefix) => {
    const text = (units: number) => prefix + sized(units - prefix.length, kind === "astral");
    expect(text(limit)).toHaveLength(limit);
    expect(await accepts(text(limit))).toBe(true);
    expect(await accepts(text(limit + 1))).toBe(false);
  });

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
