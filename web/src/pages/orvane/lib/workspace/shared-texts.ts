// Texts that thousands of table rows share: each is looked up once per language instead of once per row
// (an i18next lookup is far from free), and a text with one value is looked up once with a slot that
// each row fills.
import { i18n, t } from "@/i18n";

/** Stands for a row's value in a text looked up once. */
const SLOT = "\u0000slot\u0000";

export interface SharedTexts {
  text(key: string): string;
  /** The text of key with its one placeholder, name, set to value. */
  filled(key: string, name: string, value: string): string;
  /** The text of key cut where its placeholder name stands: one part more than the placeholder's places. */
  parts(key: string, name: string): readonly string[];
}

function lookups(): SharedTexts {
  const texts = new Map<string, string>();
  const templates = new Map<string, string[]>();
  const parts = (key: string, name: string) => {
    const templateKey = `${key}\u0000${name}`;
    let found = templates.get(templateKey);
    if (found === undefined) {
      found = t(key, { [name]: SLOT }).split(SLOT);
      templates.set(templateKey, found);
    }
    return found;
  };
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
      const found = parts(key, name);
      return found.length === 2 ? found[0] + value + found[1] : found.join(value);
    },
    parts,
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
