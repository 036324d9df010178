/** The interface languages, in display order; tags are compared exactly, case included. */
export const SUPPORTED_LANGUAGES = ["en", "de", "fr", "ru", "es", "pt-BR", "pl", "zh-CN"] as const;

export type SupportedLanguage = (typeof SUPPORTED_LANGUAGES)[number];

/** A cached language choice: one of the tags, or anything else to let the system decide. */
export type LanguageSetting = string;

export const DEFAULT_LANGUAGE: SupportedLanguage = "en";

/** Primary language subtags that map to a regional tag of ours. */
const REGIONAL_LANGUAGES: Readonly<Record<string, SupportedLanguage>> = {
  pt: "pt-BR",
  zh: "zh-CN",
};

export function isSupportedLanguage(value: unknown): value is SupportedLanguage {
  return typeof value === "string" && (SUPPORTED_LANGUAGES as readonly string[]).includes(value);
}

/** Maps a BCP 47 or POSIX locale tag to a supported language by its primary language alone. */
export function matchSupportedLanguage(tag: string | null | undefined): SupportedLanguage | undefined {
  if (!tag) return undefined;
  const primary = tag.trim().replaceAll("_", "-").split(/[-.@]/, 1)[0]!.toLowerCase();
  const regional = REGIONAL_LANGUAGES[primary];
  if (regional) return regional;
  return isSupportedLanguage(primary) ? primary : undefined;
}

/** The web view's preferred languages, most preferred first. */
export function systemLocales(): string[] {
  if (typeof navigator === "undefined") return [];
  if (navigator.languages && navigator.languages.length > 0) return [...navigator.languages];
  return navigator.language ? [navigator.language] : [];
}

export function detectSystemLanguage(locales: readonly string[] = systemLocales()): SupportedLanguage {
  for (const locale of locales) {
    const match = matchSupportedLanguage(locale);
    if (match) return match;
  }
  return DEFAULT_LANGUAGE;
}

export function resolveLanguage(setting: LanguageSetting | null | undefined, locales: readonly string[] = systemLocales()): SupportedLanguage {
  return isSupportedLanguage(setting) ? setting : detectSystemLanguage(locales);
}
