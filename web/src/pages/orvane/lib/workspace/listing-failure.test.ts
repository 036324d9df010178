import { describe, expect, it } from "vitest";
import { checkFailureShown, listingFailureText } from "./listing-failure";
import { Failure } from "../connection/manual-core";
import { realmTerms } from "./realm-line";
import type { RealmKey } from "../ledger/types";

describe("listingFailureText", () => {
  it.each<[string, unknown, string]>([
    ["a connection failure", new Failure("sessionExpired"), "Your session expired. Sign in again to refresh."],
    ["a plain error whose message is a code", new Error("budget"), "The local request limit for this hour has been reached. Try again later."],
    ["chooseAccount", new Error("chooseAccount"), "Choose one of the accounts linked to your Zarn login."],
    ["a code the listing views do not explain", new Failure("notFound"), "notFound"],
    ["a code inside a longer message", new Error("cooldown now"), "cooldown now"],
    ["a refusal in words", new Error("This item is already queued or submitting"), "This item is already queued or submitting"],
    ["an empty message", new Error(""), "The listing action could not be completed."],
    ["a thrown string", "refused", "The listing action could not be completed."],
    ["nothing", undefined, "The listing action could not be completed."],
  ])("%s", (_, failure, text) => {
    expect(listingFailureText(failure, "listing.error")).toBe(text);
  });

  it("falls back on the text the caller names", () => {
    expect(listingFailureText(null, "listingManagement.error")).toBe("The listing action could not be completed.");
    expect(listingFailureText(new Error("requestFailed"), "listingManagement.error")).toBe(
      "The request failed or timed out. Your saved inventory is unchanged. Try again manually.",
    );
  });
});

describe("checkFailureShown", () => {
  const before = { id: "a", state: "uncertain", checkedAt: 1000 };
  it.each([
    ["saved uncertain by the failed check", { id: "a", state: "uncertain", checkedAt: 2000 }, true],
    ["first checked by the failed check", { id: "a", state: "uncertain", checkedAt: 2000 }, true, { id: "a", state: "uncertain" }],
    ["unchanged (the check saved nothing)", before, false],
    ["settled otherwise meanwhile", { id: "a", state: "confirmed", checkedAt: 2000 }, false],
    ["another record", { id: "b", state: "uncertain", checkedAt: 2000 }, false],
    ["gone", undefined, false],
  ])("%s", (_, shown, expected, from = before) => {
    expect(checkFailureShown(from, shown)).toBe(expected);
  });
});

describe("realmTerms", () => {
  const realm = (hardcore: boolean, ladder: boolean): RealmKey => ({ ownerId: "o1", account: "Kell", seasonId: "14", hardcore, ladder });

  it.each([
    [realm(false, true), "Season 14 · Softcore · Ladder"],
    [realm(true, false), "Season 14 · Hardcore · Non-ladder"],
  ])("%j", (key, line) => {
    expect(realmTerms(key)).toBe(line);
  });
});
