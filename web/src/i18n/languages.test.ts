import { afterEach, describe, expect, it, vi } from "vitest";
import { detectSystemLanguage, isSupportedLanguage, matchSupportedLanguage, resolveLanguage, systemLocales } from "./languages";

afterEach(() => vi.restoreAllMocks());

describe("matchSupportedLanguage", () => {
  it.each([
    ["de-AT", "de"],
    ["DE", "de"],
    ["pt", "pt-BR"],
    ["pt-PT", "pt-BR"],
    ["pt_br", "pt-BR"],
    ["zh-TW", "zh-CN"],
    ["zh-Hans-CN", "zh-CN"],
    ["en_US.UTF-8", "en"],
    ["  fr-CA  ", "fr"],
    ["ru@latin", "ru"],
    ["pl", "pl"],
    ["es-419", "es"],
    ["it-IT", undefined],
    ["", undefined],
    [null, undefined],
  ])("%j gives %j", (tag, expected) => {
    expect(matchSupportedLanguage(tag)).toBe(expected);
  });
});

describe("isSupportedLanguage", () => {
  it.each([
    ["pt-BR", true],
    ["zh-CN", true],
    ["pt-br", false],
    ["PT-BR", false],
    ["pt", false],
    ["system", false],
    [null, false],
    [7, false],
  ])("%j is %j", (value, expected) => {
    expect(isSupportedLanguage(value)).toBe(expected);
  });
});

describe("language choice", () => {
  it.each([
    ["de", ["fr-FR"], "de"],
    ["system", ["pt-PT"], "pt-BR"],
    ["DE", ["pt-PT"], "pt-BR"],
    ["pt-br", ["pt-PT"], "pt-BR"],
    [null, ["pt-PT"], "pt-BR"],
    [null, ["it-IT", "de-DE"], "de"],
    [null, ["it-IT"], "en"],
    [null, [], "en"],
    ["zh-CN", [], "zh-CN"],
  ])("setting %j with system %j gives %s", (setting, locales, expected) => {
    expect(resolveLanguage(setting, locales)).toBe(expected);
  });

  it("detects from the first supported system language", () => {
    expect(detectSystemLanguage(["it", "pl-PL", "de"])).toBe("pl");
  });
});

describe("systemLocales", () => {
  it("reads the browser's language list", () => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue(["it-IT", "de-DE"]);
    expect(systemLocales()).toEqual(["it-IT", "de-DE"]);
  });

  it("falls back to the single preferred language", () => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue([]);
    vi.spyOn(navigator, "language", "get").mockReturnValue("zh-TW");
    expect(systemLocales()).toEqual(["zh-TW"]);
    expect(detectSystemLanguage()).toBe("zh-CN");
  });

  it("is empty when the browser reports nothing", () => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue([]);
    vi.spyOn(navigator, "language", "get").mockReturnValue("");
    expect(systemLocales()).toEqual([]);
  });
});
