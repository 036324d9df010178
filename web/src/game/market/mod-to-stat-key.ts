import type { Modifier } from "./GetMarketListingsResponse";
import { parseStatKey, pinsMatch, type ParsedStatKey } from "./stat-key";
import { STAT_OPTIONS } from "./stat-options";

/** The part of a modifier line that selects its key; values may be missing on a saved line. */
export type KeyedLine = Pick<Modifier, "name"> & { values?: readonly unknown[] };

interface Candidate {
  key: string;
  parsed: ParsedStatKey;
}

let keysByName: Map<string, Candidate[]> | null = null;

function candidatesFor(name: string): readonly Candidate[] {
  if (!keysByName) {
    keysByName = new Map();
    for (const { key } of STAT_OPTIONS) {
      const parsed = parseStatKey(key);
      for (const member of parsed.names) {
        const list = keysByName.get(member);
        if (list) list.push({ key, parsed });
        else keysByName.set(member, [{ key, parsed }]);
      }
    }
  }
  return keysByName.get(name) ?? [];
}

/** The property-list key that selects a line (the one with the most pins), or null when the market cannot filter it. */
export function modToStatKey(line: KeyedLine): string | null {
  let best: Candidate | null = null;
  for (const candidate of candidatesFor(line.name)) {
    const { pins, valueIndex } = candidate.parsed;
    if (!pinsMatch(line.values, pins) || typeof line.values?.[valueIndex] !== "number") continue;
    if (!best || pins.length > best.parsed.pins.length) best = candidate;
  }
  return best?.key ?? null;
}

/** The number that a filter on the key reads from a line's values, or null. */
export function modStatValue(values: readonly unknown[] | undefined, key: string): number | null {
  const value = values?.[parseStatKey(key).valueIndex];
  return typeof value === "number" ? value : null;
}
