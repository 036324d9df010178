import english from "./locales/en/orvane.json";
import { DEFAULT_LANGUAGE, SUPPORTED_LANGUAGES, type SupportedLanguage } from "./languages";

/** The page has one text namespace. */
export const NAMESPACES = ["orvane"] as const;
export type Namespace = (typeof NAMESPACES)[number];

export interface TextTree {
  [key: string]: string | TextTree;
}

export type Resources = Record<SupportedLanguage, Record<Namespace, TextTree>>;

/** Every language file is compiled into the page; nothing is fetched at run time. */
const localeFiles = import.meta.glob<TextTree>("./locales/*/*.json", { eager: true, import: "default" });

export function localePath(language: SupportedLanguage, namespace: Namespace): string {
  return `./locales/${language}/${namespace}.json`;
}

function languageTexts(language: SupportedLanguage): Record<Namespace, TextTree> {
  const texts = {} as Record<Namespace, TextTree>;
  for (const namespace of NAMESPACES) {
    // English is the source; a missing file leaves every lookup to the English fallback.
    texts[namespace] =
      language === DEFAULT_LANGUAGE ? (english as TextTree) : (localeFiles[localePath(language, namespace)] ?? {});
  }
  return texts;
}

export const resources: Resources = Object.fromEntries(
  SUPPORTED_LANGUAGES.map((language) => [language, languageTexts(language)]),
) as Resources;
