import { SUPPORTED_LANGUAGES, type SupportedLanguage } from "./languages";

/** The page has one text namespace. */
export const NAMESPACES = ["orvane"] as const;
export type Namespace = (typeof NAMESPACES)[number];

export interface TextTree {
  [key: string]: string | TextTree;
}

export type Resources = Record<SupportedLanguage, Record<Namespace, TextTree>>;

/**
 * Every language file is compiled into the page as its JSON text; nothing is fetched at run time.
 * A language's texts are parsed when they are first read, so a start prepares only the language in
 * use (and English, when a lookup falls back to it).
 */
const localeFiles = import.meta.glob<string>("./locales/*/*.json", { eager: true, query: "?raw", import: "default" });

export function localePath(language: SupportedLanguage, namespace: Namespace): string {
  return `./locales/${language}/${namespace}.json`;
}

function languageTexts(language: SupportedLanguage): Record<Namespace, TextTree> {
  const texts = {} as Record<Namespace, TextTree>;
  for (const namespace of NAMESPACES) {
    // English is the source; a missing file leaves every lookup to the English fallback.
    const file = localeFiles[localePath(language, namespace)];
    texts[namespace] = file === undefined ? {} : (JSON.parse(file) as TextTree);
  }
  return texts;
}

export const resources: Resources = {} as Resources;
for (const language of SUPPORTED_LANGUAGES) {
  // Replaced by the parsed texts at the first read, so the lookup can add to them as to any record.
  Object.defineProperty(resources, language, {
    enumerable: true,
    configurable: true,
    get() {
      const texts = languageTexts(language);
      Object.defineProperty(resources, language, { value: texts, enumerable: true, configurable: true, writable: true });
      return texts;
    },
  });
}
