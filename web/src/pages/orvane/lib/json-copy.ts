/** Deep copy of plain JSON data; much cheaper than a structured clone for large documents. */
export function jsonCopy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}
