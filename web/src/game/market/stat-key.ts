import { DAMAGE_KEY } from "./damage-key";

/** One constrained leading value of a property key. */
export interface ParamPin {
  /** Slot position inside the braces, and the index into the line's values that it constrains. */
  index: number;
  values?: number[];
  min?: number;
  max?: number;
}

export interface ParsedStatKey {
  names: string[];
  pins: ParamPin[];
  /** Index into a line's values that a filter's bounds, and the roll, read. */
  valueIndex: number;
}

const NAMES = String.raw`[A-Za-z0-9_]+(?:\|[A-Za-z0-9_]+)*`;
const INTEGER = String.raw`\d{1,6}`;
const SLOT = String.raw`\*|${INTEGER}(?:\|${INTEGER}){0,7}|(?:${INTEGER})?\.\.(?:${INTEGER})?`;
const KEY_PATTERN = new RegExp(String.raw`^(${NAMES})(?:\{((?:${SLOT})(?:,(?:${SLOT})){0,3})\})?(?:\[([0-4])\])?$`);

const RANGE_MARK = "..";
const ANY_VALUE_SLOT = "*";
const ELEMENTAL_SKILL_MARK = "item_elemskill_";

export function isDamagePair(names: readonly string[]): boolean {
  return names.length === 1 && names[0] === DAMAGE_KEY;
}

function slotPin(slot: string, index: number): ParamPin | null {
  if (slot === ANY_VALUE_SLOT) return null;
  const rangeAt = slot.indexOf(RANGE_MARK);
  if (rangeAt < 0) return { index, values: slot.split("|").map((value) => Number.parseInt(value, 10)) };
  const pin: ParamPin = { index };
  const low = slot.slice(0, rangeAt);
  const high = slot.slice(rangeAt + RANGE_MARK.length);
  if (low !== "") pin.min = Number.parseInt(low, 10);
  if (high !== "") pin.max = Number.parseInt(high, 10);
  return pin;
}

/** Reads a property key; a key outside the grammar reads as unpinned alternatives split at every "|". */
export function parseStatKey(key: string): ParsedStatKey {
  const match = KEY_PATTERN.exec(key);
  const names = (match ? (match[1] ?? "") : key).split("|");
  const slotBlock = match?.[2];
  const slots = slotBlock === undefined ? [] : slotBlock.split(",");
  const pins = slots.flatMap((slot, index) => slotPin(slot, index) ?? []);
  const indexDigit = match?.[3];
  let valueIndex: number;
  if (indexDigit !== undefined) valueIndex = Number(indexDigit);
  else if (slotBlock !== undefined) valueIndex = slots.length;
  else if ((names[0] ?? "").includes(ELEMENTAL_SKILL_MARK) || isDamagePair(names)) valueIndex = 1;
  else valueIndex = 0;
  return { names, pins, valueIndex };
}

/** Whether a line's values satisfy every pin; each pinned element must be a number. */
export function pinsMatch(values: readonly unknown[] | undefined, pins: readonly ParamPin[]): boolean {
  return pins.every((pin) => {
    const value = values?.[pin.index];
    if (typeof value !== "number") return false;
    if (pin.values) return pin.values.includes(value);
    return (pin.min === undefined || value >= pin.min) && (pin.max === undefined || value <= pin.max);
  });
}
