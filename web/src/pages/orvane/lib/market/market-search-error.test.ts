import { describe, expect, it } from "vitest";
import { MarketSearchError } from "./market-search-error";

describe("MarketSearchError", () => {
  it.each([
    ["invalidMarketQuery", undefined, "invalidMarketQuery"],
    ["invalidResponse", undefined, "invalidResponse"],
    ["invalidMarketQuery", "Select only affixes present on this item", "Select only affixes present on this item"],
  ] as const)("made from %s and %s carries the message %s and no code field", (code, text, message) => {
    const error = new MarketSearchError(code, text);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe("MarketSearchError");
    expect(error.message).toBe(message);
    expect(error).not.toHaveProperty("code");
  });
});
