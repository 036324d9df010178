/**
 * JSON text from outside (a web API's answer, a snapshot file) read into a value whose every text is
 * well formed. JSON allows an escape of one surrogate half on its own; such a half can be neither
 * saved (the host's reader refuses its escape) nor put in an address, so each becomes U+FFFD here,
 * before anything checks or keeps the value. The length of every text stays as it was.
 */

/** A `\u` escape of a surrogate half, which alone lets a well-formed text parse to a lone half. */
const SURROGATE_ESCAPE = /\\u[dD][89a-fA-F]/;

export function parseOutsideJson(text: string): unknown {
  const value: unknown = JSON.parse(text);
  // Nearly every text holds no such escape, and its value is then returned without a walk.
  return SURROGATE_ESCAPE.test(text) || !text.isWellFormed() ? wellFormed(value) : value;
}

/** The parsed value with every lone half replaced, in place; keys keep their order. */
function wellFormed(value: unknown): unknown {
  if (typeof value === "string") return value.toWellFormed();
  if (value === null || typeof value !== "object") return value;
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length; index += 1) value[index] = wellFormed(value[index]);
    return value;
  }
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  if (keys.every((key) => key.isWellFormed())) {
    for (const key of keys) record[key] = wellFormed(record[key]);
    return record;
  }
  // A key is replaced by rebuilding the object, members defined as JSON.parse defines them, a
  // "__proto__" key included; of two keys that now read alike the later wins, as in JSON.
  const rebuilt: Record<string, unknown> = {};
  for (const key of keys) {
    Object.defineProperty(rebuilt, key.toWellFormed(), { value: wellFormed(record[key]), enumerable: true, writable: true, configurable: true });
  }
  return rebuilt;
}
