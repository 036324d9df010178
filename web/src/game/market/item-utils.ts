/** The item's corruption list; the market service does not always send that field as a list. */
export function itemCorruptions(item: { corruptions?: unknown }): string[] {
  return Array.isArray(item.corruptions) ? (item.corruptions as string[]) : [];
}
