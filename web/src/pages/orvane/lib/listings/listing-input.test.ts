import { describe, expect, it } from "vitest";
import { AMOUNT_FORM_MESSAGE, listingPrice, listingPriceAsk, parseListingInput } from "./listing-input";
import { itKeepsTextLimits, passes } from "../../testing/text-limits";

const valid = { itemId: "item-1", revision: 1, amount: 1.5, currency: "HR", note: "" };

describe("parseListingInput", () => {
  it.each<[string, Record<string, unknown>]>([
    ["the smallest HR amount", { amount: 0.0001 }],
    ["the largest WSS amount", { amount: 1_000_000_000, currency: "WSS" }],
    ["a note of 300 characters", { note: "n".repeat(300) }],
    ["an item id of 500 characters", { itemId: "i".repeat(500) }],
  ])("accepts %s", (_name, overrides) => {
    const input = { ...valid, ...overrides };
    expect(parseListingInput(input)).toEqual(input);
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ["HR 0.00005", { amount: 0.00005 }, [AMOUNT_FORM_MESSAGE]],
    ["HR 1e-7", { amount: 1e-7 }, [AMOUNT_FORM_MESSAGE]],
    ["WSS 12.5", { amount: 12.5, currency: "WSS" }, [AMOUNT_FORM_MESSAGE]],
    ["WSS 1,000,000,001", { amount: 1_000_000_001, currency: "WSS" }, ["amount: Too big"]],
    ["a note of 301 characters", { note: "n".repeat(301) }, ["note: Too big"]],
    ["an extra field", { extra: true }, ["Unrecognized key"]],
    ["a zero amount", { amount: 0 }, ["amount: Too small"]],
    ["a fractional revision", { revision: 1.5 }, ["revision"]],
    ["an empty item id", { itemId: "" }, ["itemId: Too small"]],
    ["another currency", { currency: "EUR" }, ["currency"]],
    ["a bound and the amount form together", { amount: 12.5, currency: "WSS", note: "n".repeat(301) }, ["note: Too big", AMOUNT_FORM_MESSAGE]],
  ])("refuses %s", (_name, overrides, issues) => {
    let message = "";
    try {
      parseListingInput({ ...valid, ...overrides });
    } catch (error) {
      message = (error as Error).message;
    }
    for (const issue of issues) expect(message).toContain(issue);
  });

  it("judges the amount form only when every field has its type", () => {
    expect(() => parseListingInput({ ...valid, amount: 12.5, currency: "WSS", revision: "1" })).toThrow(/^revision: [^\n]*$/);
  });
});

describe("listingPriceAsk", () => {
  it.each([
    [listingPrice(1.5, "HR"), { amount: 1.5, currency: "HR" }],
    [listingPrice(0.0001, "HR"), { amount: 0.0001, currency: "HR" }],
    [listingPrice(1_000_000_000, "WSS"), { amount: 1_000_000_000, currency: "WSS" }],
    ["1.5 hr", undefined],
    ["12 WSS · mint", undefined],
    ["a Ber rune", undefined],
  ])("reads %j", (price, ask) => {
    expect(listingPriceAsk(price)).toEqual(ask);
  });
});

describe("text limits in UTF-16 code units", () => {
  itKeepsTextLimits([
    ["listing input", "itemId", 500, (text) => passes(() => parseListingInput({ itemId: text, revision: 1, amount: 1, currency: "HR", note: "" }))],
    ["listing input", "note", 300, (text) => passes(() => parseListingInput({ itemId: "item-1", revision: 1, amount: 1, currency: "HR", note: text }))],
  ]);
});
