import { describe, expect, it } from "vitest";
import { currencyLabel } from "./currency-label";
import { priceCheckError, priceCheckStateLabel } from "./price-check-status";
import type { ValuationJob } from "../ledger/types";

describe("currencyLabel", () => {
  it.each([
    ["runes.r30", "Ber Rune"],
    ["runes.r01", "El Rune"],
    ["runes.r99", "runes.r99"],
    ["wss", "Worldstone Shards"],
    ["full_rejuv", "Full Rejuvenation Potions"],
    ["puzzlebox", "Larzuk's Puzzleboxes"],
    ["gems.perfect_amethyst", "Perfect Amethyst"],
    ["token_of_absolution", "Token Of Absolution"],
    ["essence.of-pain", "Essence Of-Pain"],
  ])("%s", (code, label) => {
    expect(currencyLabel(code)).toBe(label);
  });
});

describe("priceCheckStateLabel", () => {
  const job = (state: ValuationJob["state"], error?: string) => ({ state, error });
  it.each([
    [job("failed", "cooldown"), "Wait before retry"],
    [job("failed", "batchStopped"), "Not checked"],
    [job("failed", "requestFailed"), "Failed"],
    [job("cancelled", "cooldown"), "Cancelled"],
    [job("queued"), "Queued"],
    [job("running"), "Checking"],
    [job("succeeded"), "Checked"],
    [job("unpriced"), "Not priced"],
    [job("stale"), "Changed"],
  ])("%j", (input, label) => {
    expect(priceCheckStateLabel(input)).toBe(label);
  });
});

describe("priceCheckError", () => {
  it.each([
    ["cooldown", "This check was blocked by a market cooldown. It does not mean no listings were found. Retry manually when the countdown ends."],
    ["invalidResponse", "The market returned unexpected data for this item. Use the official trade site to look it up."],
    ["invalidMarketQuery", "The market search for this item was rejected. Use the official trade site to look it up."],
    ["batchStopped", "This item was not checked because an earlier request stopped the batch. Select it for another manual check."],
    ["notReady", "Sign-in is not complete yet. Finish in the browser, then press Finish sign-in again."],
    ["budget", "The local request limit for this hour has been reached. Try again later."],
    ["Item no longer exists", "Item no longer exists"],
    ["Storage conflict: refresh and retry", "Storage conflict: refresh and retry"],
  ])("%s", (error, text) => {
    expect(priceCheckError(error)).toBe(text);
  });
});
