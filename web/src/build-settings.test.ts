import { describe, expect, it } from "vitest";
import { BUILD_SETTINGS, ORVANE_PROFILE_BUILD } from "./build-settings";

describe("build settings", () => {
  it("carries the configured product values", () => {
    expect(BUILD_SETTINGS.productName).toBe("Zarn Orvane");
    expect(BUILD_SETTINGS.version).toBe("0.1.7-beta.1");
  });

  it("is not the program's own profile in a test build", () => {
    expect(ORVANE_PROFILE_BUILD).toBe(false);
  });
});
