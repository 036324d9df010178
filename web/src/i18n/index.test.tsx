import { act, render, screen } from "@testing-library/react";
import { useTranslation } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";

const STORAGE_KEY = "brannoc.language";
const storageListeners: EventListenerOrEventListenerObject[] = [];

/** Imports a fresh lookup module, as the page does at start, with the given setting and system languages. */
async function start(stored: string | null, languages: string[] = ["en-US"]) {
  vi.resetModules();
  window.localStorage.clear();
  if (stored !== null) window.localStorage.setItem(STORAGE_KEY, stored);
  vi.spyOn(navigator, "languages", "get").mockReturnValue(languages);
  const addListener = vi.spyOn(window, "addEventListener");
  const lookup = await import("./index");
  for (const [type, listener] of addListener.mock.calls) {
    if (type === "storage") storageListeners.push(listener);
  }
  return lookup;
}

function storageEvent(init: StorageEventInit) {
  window.dispatchEvent(new StorageEvent("storage", init));
}

/** Lets a language change that was started by an event finish. */
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => {
  for (const listener of storageListeners.splice(0)) window.removeEventListener("storage", listener);
  vi.restoreAllMocks();
  window.localStorage.clear();
});

describe("start-up language", () => {
  it.each([
    ["de", ["fr-FR"], "de"],
    ["system", ["pt-PT"], "pt-BR"],
    ["pt-br", ["pt-PT"], "pt-BR"],
    [null, ["it-IT", "de-DE"], "de"],
    [null, ["it-IT"], "en"],
  ])("setting %j with system %j starts in %s", async (stored, languages, expected) => {
    const { currentLocale } = await start(stored, languages);
    expect(currentLocale()).toBe(expected);
    expect(document.documentElement.lang).toBe(expected);
  });

  it("treats unreadable storage as no setting and never writes the setting", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage disabled");
    });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const { currentLocale, readStoredLanguageSetting } = await start(null, ["pl-PL"]);
    expect(readStoredLanguageSetting()).toBeNull();
    expect(currentLocale()).toBe("pl");
    expect(setItem).not.toHaveBeenCalled();
  });
});

describe("following the stored setting", () => {
  it("changes language, document language and bound views on a storage event", async () => {
    const { i18n } = await start("en");
    i18n.addResourceBundle("fr", "orvane", { probe: "Bonjour" }, true, true);
    i18n.addResourceBundle("en", "orvane", { probe: "Hello" }, true, true);
    function Probe() {
      const { t } = useTranslation("orvane");
      return <p>{t("probe")}</p>;
    }
    render(<Probe />);
    expect(screen.getByText("Hello")).toBeTruthy();

    storageEvent({ key: STORAGE_KEY, newValue: "fr" });
    await settle();
    expect(i18n.language).toBe("fr");
    expect(document.documentElement.lang).toBe("fr");
    expect(screen.getByText("Bonjour")).toBeTruthy();
  });

  it("ignores other keys, a clearing of the storage and an unchanged language", async () => {
    const { i18n } = await start("de", ["fr-FR"]);
    const changeLanguage = vi.spyOn(i18n, "changeLanguage");
    storageEvent({ key: "other", newValue: "ru" });
    storageEvent({ key: null, newValue: null });
    storageEvent({ key: STORAGE_KEY, newValue: "de" });
    await settle();
    expect(changeLanguage).not.toHaveBeenCalled();
    expect(i18n.language).toBe("de");
  });

  it("lets the system languages decide when the setting is removed or unknown", async () => {
    const { i18n } = await start("de", ["ru-RU"]);
    storageEvent({ key: STORAGE_KEY, newValue: null });
    await settle();
    expect(i18n.language).toBe("ru");
    storageEvent({ key: STORAGE_KEY, newValue: "zh-CN" });
    await settle();
    expect(document.documentElement.lang).toBe("zh-CN");
    storageEvent({ key: STORAGE_KEY, newValue: "ZH-cn" });
    await settle();
    expect(i18n.language).toBe("ru");
  });
});

describe("lookup", () => {
  it("picks the plural form of each language from its plural rules", async () => {
    const { i18n, t } = await start("en");
    const forms = { probe_one: "one {{count}}", probe_few: "few {{count}}", probe_many: "many {{count}}", probe_other: "other {{count}}" };
    for (const language of ["fr", "ru", "zh-CN"]) i18n.addResourceBundle(language, "orvane", forms, true, true);
    const cases: Array<[string, number, string]> = [
      ["en", 1, "1 compatible listing · range 2–3 HR"],
      ["en", 0, "0 compatible listings · range 2–3 HR"],
    ];
    for (const [language, count, text] of cases) {
      await i18n.changeLanguage(language);
      expect(t("orvane:corruption.market.sample", { count, low: 2, high: 3, currency: "HR" })).toBe(text);
    }
    const probes: Array<[string, number, string]> = [
      ["fr", 0, "one 0"],
      ["fr", 1, "one 1"],
      ["fr", 2, "other 2"],
      ["fr", 1000000, "many 1000000"],
      ["ru", 21, "one 21"],
      ["ru", 22, "few 22"],
      ["ru", 25, "many 25"],
      ["zh-CN", 1, "other 1"],
      ["zh-CN", 0, "other 0"],
    ];
    for (const [language, count, text] of probes) {
      await i18n.changeLanguage(language);
      expect(t("orvane:probe", { count })).toBe(text);
    }
  });

  it.each([
    ["fr", 0, "0 annonce compatible ·"],
    ["fr", 2, "2 annonces compatibles ·"],
    ["ru", 21, "21 совместимый лот ·"],
    ["ru", 22, "22 совместимых лота ·"],
    ["ru", 25, "25 совместимых лотов ·"],
    ["pl", 1, "1 zgodna oferta ·"],
    ["pl", 3, "3 zgodne oferty ·"],
    ["pl", 12, "12 zgodnych ofert ·"],
    ["zh-CN", 1, "1 个兼容挂单 ·"],
  ])("shows the %s plural text for %i listings", async (language, count, opening) => {
    const { i18n, t } = await start("en");
    await i18n.changeLanguage(language);
    expect(t("orvane:corruption.market.sample", { count, low: 1, high: 2, currency: "HR" })).toMatch(new RegExp(`^${opening}`));
  });

  it("fills placeholders as plain text and leaves unknown ones as written", async () => {
    const { t } = await start("en");
    expect(t("orvane:selected", { count: 3 })).toBe("3 selected");
    expect(t("orvane:priceItem", { name: "<b>Shako</b>" })).toBe("Price check <b>Shako</b>");
    expect(t("orvane:priceItem")).toBe("Price check {{name}}");
    expect(t("orvane:priceItem", { name: undefined })).toBe("Price check ");
    expect(t("orvane:priceItem", { name: null })).toBe("Price check ");
    expect(t("orvane:priceItem", { name: "{{count}} $t(orvane:title)", count: 2 })).toBe("Price check {{count}} $t(orvane:title)");
    expect(t("orvane:currentThreshold", { value: 12345.5, currency: "WSS" })).toBe("Current threshold: 12345.5 WSS");
  });

  it("falls back to English, then to the key path", async () => {
    const { i18n, t, currentLocale } = await start("pt-BR");
    i18n.addResourceBundle("pt", "orvane", { listing: { view: "Ver (pt)" } }, true, true);
    expect(currentLocale()).toBe("pt-BR");
    expect(t("orvane:listing.view")).toBe(i18n.getResource("pt-BR", "orvane", "listing.view") ?? "View listing");
    expect(t("orvane:listing.view")).not.toBe("Ver (pt)");
    expect(t("orvane:market.missingKey")).toBe("market.missingKey");
  });
});
