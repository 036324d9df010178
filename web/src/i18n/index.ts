import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { DEFAULT_LANGUAGE, SUPPORTED_LANGUAGES, isSupportedLanguage, resolveLanguage, type SupportedLanguage } from "./languages";
import { NAMESPACES, resources } from "./resources";

export * from "./languages";

/** The cached interface language; the page reads and follows it but never writes it. */
export const LANGUAGE_STORAGE_KEY = "brannoc.language";

/** Values for a text's placeholders; `count` also picks the plural form. */
export type LookupValues = { count?: number } & Record<string, unknown>;

export function readStoredLanguageSetting(): string | null {
  try {
    return window.localStorage.getItem(LANGUAGE_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function syncLocale(language: string): void {
  if (typeof document !== "undefined") document.documentElement.lang = language;
}

const instance = i18next.createInstance();

instance.use(initReactI18next).init({
  initAsync: false,
  resources,
  lng: resolveLanguage(readStoredLanguageSetting()),
  fallbackLng: DEFAULT_LANGUAGE,
  supportedLngs: [...SUPPORTED_LANGUAGES],
  // pt-BR must not pass through pt, nor zh-CN through zh.
  nonExplicitSupportedLngs: false,
  load: "currentOnly",
  ns: [...NAMESPACES],
  defaultNS: NAMESPACES[0],
  returnNull: false,
  // Views render texts as plain text; a placeholder missing from the values stays as written.
  interpolation: { escapeValue: false, skipOnVariables: true },
  react: { useSuspense: false },
});

syncLocale(instance.language);
instance.on("languageChanged", syncLocale);

if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key !== LANGUAGE_STORAGE_KEY) return;
    const next = resolveLanguage(event.newValue);
    if (next !== instance.language) void instance.changeLanguage(next);
  });
}

/**
 * Texts looked up without values, by key, in the current language: every render asks for the same
 * ones again, and a lookup through the library is slow while its code is still cold. Forgotten
 * whenever the language or the texts change.
 */
const plainTexts = new Map<string, string>();
const forgetPlainTexts = () => plainTexts.clear();
instance.on("languageChanged", forgetPlainTexts);
instance.store.on("added", forgetPlainTexts);
instance.store.on("removed", forgetPlainTexts);

/** Looks a key ("orvane:" + path) up in the current language; call it when the text is shown. */
export function t(key: string, values?: LookupValues): string {
  if (values !== undefined) return instance.t(key, values) as string;
  let text = plainTexts.get(key);
  if (text === undefined) {
    text = instance.t(key) as string;
    plainTexts.set(key, text);
  }
  return text;
}

export function currentLocale(): SupportedLanguage {
  return isSupportedLanguage(instance.language) ? instance.language : DEFAULT_LANGUAGE;
}

export { instance as i18n };
