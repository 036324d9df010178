import { afterEach, expect, it, vi } from "vitest";
import english from "./locales/en/orvane.json";
import german from "./locales/de/orvane.json";

afterEach(() => window.localStorage.clear());

it("shows a text it looked up before anew once the language or the texts change", async () => {
  vi.resetModules();
  window.localStorage.setItem("brannoc.language", "en");
  const { i18n, t } = await import("./index");
  expect(t("orvane:tabs.inventory")).toBe(english.tabs.inventory);
  i18n.addResourceBundle("en", "orvane", { tabs: { inventory: "Stash" } }, true, true);
  expect(t("orvane:tabs.inventory")).toBe("Stash");
  await i18n.changeLanguage("de");
  expect(t("orvane:tabs.inventory")).toBe(german.tabs.inventory);
  i18n.removeResourceBundle("de", "orvane");
  expect(t("orvane:tabs.inventory")).toBe("Stash");
});
