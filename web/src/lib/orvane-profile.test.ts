import { describe, expect, it } from "vitest";
import { ORVANE_STORAGE_NAMESPACE, isOrvaneProfile } from "./orvane-profile";

describe("isOrvaneProfile", () => {
  it("is fixed at build time: off in a test build whatever storage or the address say", () => {
    window.localStorage.setItem(`${ORVANE_STORAGE_NAMESPACE}:profile`, "orvane");
    window.localStorage.setItem("profile", "orvane");
    window.history.replaceState(null, "", "/orvane.html?profile=orvane&mode=orvane");
    expect(isOrvaneProfile()).toBe(false);
    window.localStorage.clear();
  });

  it("names the page's storage namespace", () => {
    expect(ORVANE_STORAGE_NAMESPACE).toBe("zarnorvane-preview:v1");
  });
});
