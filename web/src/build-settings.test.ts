import { describe, expect, it } from "vitest";
import { BUILD_SETTINGS, ORVANE_PROFILE_BUILD } from "./build-settings";

describe("build settings", () => {
  it("carries the configured outside host names, and only those", () => {
    expect(BUILD_SETTINGS).toEqual({ siteDomain: "zarn.example", apiHost: "api.zarn.example", companionHost: "auth.orvane.example" });
  });

  it("is not the program's own profile in a test build", () => {
    expect(ORVANE_PROFILE_BUILD).toBe(false);
  });
});
