// Texts that thousands of table rows share: each is looked up once per language instead of once per row
// (an i18next lookup costs some 10–20 µs), and a text with one value is looked up once with a slot that
// each row fills.
import { i18n, t } from "../../../../i18n";

/** Stands for a row's value in a text looked up once. */
const SLOT = "\u0000slot\u0000";

export interface SharedTexts {
  text(key: string): string;
  /** The text of key with its one placeholder, name, set to value. */
  filled(key: string, name: string, value: string): string;
}

function lookups(): SharedTexts {
  const texts = new Map<string, string>();
  const templates = new Map<string, string[]>();
  return {
    text(key) {
      let value = texts.get(key);
      if (value === undefined) {
        value = t(key);
        texts.set(key, value);
      }
      return value;
    },
    filled(key, name, value) {
      const templateKey = `${key}\u0000${name}`;
      let parts = templates.get(templateKey);
      if (parts === undefined) {
        parts = t(key, { [name]: SLOT }).split(SLOT);
        templates.set(templateKey, parts);
      }
      return parts.length === 2 ? parts[0] + value + parts[1] : parts.join(value);
    },
  };
}

let current: { language: string; texts: SharedTexts } | undefined;

// Texts added at run time replace the cached lookups.
i18n.store.on("added", () => (current = undefined));
i18n.store.on("removed", () => (current = undefined));

/** The shared lookups of the current language. */
export function sharedTexts(): SharedTexts {
  const language = i18n.language;
  if (current === undefined || current.language !== language) current = { language, texts: lookups() };
  return current.texts;
}
