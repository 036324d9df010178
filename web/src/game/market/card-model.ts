import type { Modifier } from "./GetMarketListingsResponse";
import { DAMAGE_KEY, MAX_DAMAGE_NAMES, MIN_DAMAGE_NAMES } from "./damage-key";

/** A display line: the input line itself, or a physical damage pair merged from its two lines. */
export type DisplayMod = Modifier & { parts?: [min: Modifier, max: Modifier] };

export interface SocketedItem {
  name?: string;
  modifiers?: readonly Modifier[];
}

export interface CardItem {
  modifiers?: readonly Modifier[];
  socketed?: readonly SocketedItem[];
  is_runeword?: boolean;
}

/** Socketed items with the same name and exactly the same lines. */
export interface SocketGroup {
  key: string;
  name: string;
  items: SocketedItem[];
  sockets: number[];
  mods: DisplayMod[];
}

/** What one group adds to a line: one item's amount times the items in the group. @public */
export interface ModSource {
  group: number;
  amount: number;
}

export interface CardMod {
  mod: DisplayMod;
  /** Empty when the line was not split. */
  sources: ModSource[];
  /** The item's own amount when split, else the line's total; null when the line has no amount. */
  own: number | null;
}

export interface CardModel {
  mods: CardMod[];
  groups: SocketGroup[];
}

const CORRUPTED_MARKER = "corrupted";
/** Own amounts are rounded to two decimals. */
const CENTS = 100;
/** Lines whose leading values are parameters (skill, level, class, tab): the last value sums. */
const PARAMETER_LINE = /^item_(skillon\w+|singleskill|nonclassskill|aura|addclassskills|addskill_tab|charged_skill|elemskill_\w+)$/;
/** On an item [total, own], on a jewel [x, x]: the first value sums. */
const ENHANCED_DAMAGE = "maxdamage_percent";

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** The index in `values` of the line's summable amount, or null. */
export function amountIndex(line: Pick<Modifier, "name"> & { values?: readonly unknown[] }): number | null {
  const count = line.values?.length ?? 0;
  if (count === 0) return null;
  if (count === 1) return 0;
  if (line.name === ENHANCED_DAMAGE) return 0;
  if (PARAMETER_LINE.test(line.name)) return count - 1;
  return null;
}

/** A missing or unusable priority sorts as 0, so that such lines keep a defined place. */
const priorityOf = (line: Modifier): number => (isNumber(line.priority) ? line.priority : 0);

function firstDamageLine(lines: readonly Modifier[], names: readonly string[]): Modifier | undefined {
  return lines.find((line) => names.includes(line.name) && typeof line.values?.[0] === "number");
}

/** Merges the first physical min-damage and max-damage lines into one `damage` line [min, max]. */
export function mergeDamageLines(lines: readonly Modifier[]): DisplayMod[] {
  const minLine = firstDamageLine(lines, MIN_DAMAGE_NAMES);
  const maxLine = firstDamageLine(lines, MAX_DAMAGE_NAMES);
  if (!minLine || !maxLine) return [...lines];
  const low = minLine.values[0] as number;
  const high = maxLine.values[0] as number;
  if (low > high) return [...lines];
  const merged: DisplayMod = {
    name: DAMAGE_KEY,
    values: [low, high],
    label: low === high ? `+${low} Damage` : `Adds ${low}-${high} Damage`,
    priority: Math.max(priorityOf(minLine), priorityOf(maxLine)),
    parts: [minLine, maxLine],
  };
  if (minLine.corrupted === true || maxLine.corrupted === true) merged.corrupted = true;
  if (isNumber(maxLine.min) && isNumber(maxLine.max)) {
    merged.min = maxLine.min;
    merged.max = maxLine.max;
  }
  const result: DisplayMod[] = [];
  for (const line of lines) {
    if (line === minLine || line === maxLine) {
      if (!result.includes(merged)) result.push(merged);
    } else result.push(line);
  }
  return result;
}

/** The item's lines in display order, without the corrupted marker, the physical damage pair merged. */
export function displayMods(item: CardItem): DisplayMod[] {
  const lines = (item.modifiers ?? []).filter((line) => line.name !== CORRUPTED_MARKER);
  return mergeDamageLines(lines.sort((a, b) => priorityOf(b) - priorityOf(a)));
}

function socketKey(item: SocketedItem): string {
  const lines = (item.modifiers ?? []).map((line) => [line.name, line.values]);
  return `${item.name ?? ""}|${JSON.stringify(lines)}`;
}

export function groupSockets(socketed: readonly SocketedItem[]): SocketGroup[] {
  const groups: SocketGroup[] = [];
  socketed.forEach((item, socket) => {
    const key = socketKey(item);
    let group = groups.find((candidate) => candidate.key === key);
    if (!group) {
      const lines = (item.modifiers ?? []).filter((line) => line.name !== CORRUPTED_MARKER);
      group = { key, name: item.name ?? "", items: [], sockets: [], mods: mergeDamageLines(lines) };
      groups.push(group);
    }
    group.items.push(item);
    group.sockets.push(socket);
  });
  return groups;
}

/** Same name, and the same leading parameters before the amount. */
function sameLine(line: Modifier, other: Modifier, index: number): boolean {
  if (line.name !== other.name) return false;
  for (let position = 0; position < index; position += 1) {
    const value = line.values?.[position];
    if (!isNumber(value) || value !== other.values?.[position]) return false;
  }
  return true;
}

function groupContribution(line: Modifier, index: number, group: SocketGroup): number {
  let sum = 0;
  for (const shown of group.mods) {
    for (const part of shown.parts ?? [shown]) {
      const partIndex = amountIndex(part);
      if (partIndex === null || !sameLine(line, part, index)) continue;
      const value = part.values[partIndex];
      if (isNumber(value)) sum += value;
    }
  }
  return sum;
}

const roundToCents = (value: number): number => Math.round(value * CENTS) / CENTS;

/**
 * Credits the socket groups that add to a line. A split that overshoots the total keeps the total:
 * the market's merge rule for such a line is no plain sum. A total that is no number is no amount.
 */
function splitMod(line: Modifier, groups: readonly SocketGroup[], attribute: boolean): Omit<CardMod, "mod"> {
  const index = amountIndex(line);
  const value = index === null ? null : line.values[index];
  const total = isNumber(value) ? value : null;
  if (!attribute || index === null || total === null) return { sources: [], own: total };
  const sources: ModSource[] = [];
  groups.forEach((group, position) => {
    const sum = groupContribution(line, index, group);
    if (sum !== 0) sources.push({ group: position, amount: sum * group.items.length });
  });
  if (sources.length === 0) return { sources: [], own: total };
  const own = roundToCents(total - sources.reduce((sum, source) => sum + source.amount, 0));
  if (own === 0) return { sources, own: 0 };
  if (Math.sign(own) !== Math.sign(total)) return { sources: [], own: total };
  return { sources, own };
}

/** The item's lines with the socket groups that add to each and the item's own amount. */
export function buildCardModel(item: CardItem): CardModel {
  const groups = groupSockets(item.socketed ?? []);
  // A runeword's bonuses belong to the runeword: its runes are grouped but never credited.
  const attribute = item.is_runeword !== true && groups.length > 0;
  const mods = displayMods(item).map((mod) => ({ mod, ...splitMod(mod, groups, attribute) }));
  return { mods, groups };
}
