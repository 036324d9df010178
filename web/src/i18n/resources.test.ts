import { afterEach, expect, it, vi } from "vitest";
import { SUPPORTED_LANGUAGES } from "./languages";
import german from "./locales/de/orvane.json";
import french from "./locales/fr/orvane.json";

afterEach(() => window.localStorage.clear());

/** The languages whose texts have been parsed: their record has become a plain value. */
const prepared = (resources: object) => SUPPORTED_LANGUAGES.filter((language) => "value" in Object.getOwnPropertyDescriptor(resources, language)!);

it("prepares only the language in use at start, and another language when it is chosen", async () => {
  vi.resetModules();
  window.localStorage.setItem("brannoc.language", "de");
  const { i18n, t } = await import("./index");
  const { resources } = await import("./resources");
  expect(t("orvane:tabs.inventory")).toBe(german.tabs.inventory);
  expect(prepared(resources)).toEqual(["de"]);
  await i18n.changeLanguage("fr");
  expect(t("orvane:tabs.inventory")).toBe(french.tabs.inventory);
  expect(prepared(resources)).toEqual(["de", "fr"]);
});
