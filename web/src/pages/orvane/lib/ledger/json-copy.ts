/**
 * Deep copy of JSON data, with JSON's rules for what is not JSON (an undefined field is left out,
 * an undefined list element and a number that is not finite become null). Walking the value is
 * many times cheaper than writing and parsing its text, and cheaper still than a structured clone.
 */
export function jsonCopy<T>(value: T): T {
  return copyValue(value) as T;
}

function copyValue(value: unknown): unknown {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) {
    const list = new Array<unknown>(value.length);
    for (let index = 0; index < value.length; index += 1) {
      const element: unknown = value[index];
      list[index] = element === undefined || typeof element === "function" ? null : copyValue(element);
    }
    return list;
  }
  const record: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    const field: unknown = (value as Record<string, unknown>)[key];
    if (field !== undefined && typeof field !== "function") record[key] = copyValue(field);
  }
  return record;
}
