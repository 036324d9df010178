// What the item inspection frame shows of a saved item beside its rolls, and where it stands.
import { t } from "@/i18n";
import type { ItemRoll } from "./item-rolls";
import { socketedModifiers } from "./item-rolls";
import { isFiniteNumber, isRecord, isText } from "../ledger/records/saved-record";
import type { InventoryItem } from "../ledger/types";

/** The frame stays this long after the pointer or focus leaves, so that it can be reached. */
export const CLOSE_DELAY_MS = 140;
const FRAME_WIDTH = 380;
const FRAME_HEIGHT = 560;
const VIEWPORT_MARGIN = 8;
const TRIGGER_GAP = 10;
const AFFIX_TIER_QUALITIES: ReadonlySet<string> = new Set(["rare", "magic", "crafted"]);
const DAMAGE_PARTS = [
  ["damage", null],
  ["oneHandedDamage", "one_handed"],
  ["twoHandedDamage", "two_handed"],
  ["missileDamage", "missile"],
] as const;
const REQUIREMENTS = ["strength", "dexterity", "level"] as const;

const text = (key: string, values?: Record<string, unknown>) => t(`orvane:inspection.${key}`, values);
const record = (value: unknown): Record<string, unknown> => (isRecord(value) ? value : {});
const comparable = (value: string): string => value.trim().replace(/\s+/g, " ").toLowerCase();

export interface Rect {
  left: number;
  top: number;
  right: number;
}

/** Beside the trigger, on its right when there is room, always inside the viewport. */
export function framePlacement(trigger: Rect, viewport: { width: number; height: number }, contentHeight: number) {
  const width = Math.max(0, Math.min(FRAME_WIDTH, viewport.width - 2 * VIEWPORT_MARGIN));
  const height = Math.min(contentHeight > 0 ? contentHeight : FRAME_HEIGHT, viewport.height - 2 * VIEWPORT_MARGIN, FRAME_HEIGHT);
  const right = trigger.right + TRIGGER_GAP;
  const preferred = right + width <= viewport.width - VIEWPORT_MARGIN ? right : trigger.left - width - TRIGGER_GAP;
  return {
    left: Math.max(VIEWPORT_MARGIN, Math.min(preferred, viewport.width - width - VIEWPORT_MARGIN)),
    top: Math.max(VIEWPORT_MARGIN, Math.min(trigger.top, viewport.height - height - VIEWPORT_MARGIN)),
  };
}

/** Property texts that are not already shown, each once. */
function newTexts(values: unknown, shown: Set<string>): string[] {
  if (!Array.isArray(values)) return [];
  const texts: string[] = [];
  for (const value of values) {
    if (!isText(value) || shown.has(comparable(value))) continue;
    shown.add(comparable(value));
    texts.push(value);
  }
  return texts;
}

/** Defense, damage, durability, requirements, item level and the further saved property texts. */
export function itemBasics(item: InventoryItem, rolls: readonly ItemRoll[]): string[] {
  const { raw } = item;
  const lines: string[] = [];
  const defense = isFiniteNumber(raw.defense) ? raw.defense : record(raw.defense).total;
  if (isFiniteNumber(defense)) lines.push(text("defense", { value: defense }));
  const damage = record(raw.damage);
  for (const [key, part] of DAMAGE_PARTS) {
    const range = part === null ? damage : record(damage[part]);
    if (isFiniteNumber(range.minimum) && isFiniteNumber(range.maximum)) lines.push(text(key, { min: range.minimum, max: range.maximum }));
  }
  const durability = record(raw.durability);
  if (isFiniteNumber(durability.current) && isFiniteNumber(durability.maximum)) {
    lines.push(text("durability", { current: durability.current, max: durability.maximum }));
  }
  const requirements = record(raw.requirements);
  for (const requirement of REQUIREMENTS) {
    const value = requirements[requirement];
    if (isFiniteNumber(value) && value > 0) lines.push(text(`required.${requirement}`, { value }));
  }
  if (item.attributes.level !== undefined) lines.push(text("itemLevel", { value: item.attributes.level }));
  lines.push(...newTexts(raw.properties, new Set(rolls.map((roll) => comparable(roll.label)))));
  return lines;
}

export interface ItemStates {
  unidentified: boolean;
  ethereal: boolean;
  /** The socket count that makes the item socketed, or null. */
  sockets: number | null;
  corrupted: boolean;
  desecrated: boolean;
}

export function itemStates(item: InventoryItem): ItemStates {
  const { raw, attributes } = item;
  const saved = attributes.sockets;
  // Either count can make the item socketed; the one shown is the count that did.
  let sockets: number | null = null;
  if (saved !== undefined && saved > 0) sockets = saved;
  else if (isFiniteNumber(raw.socket_count) && raw.socket_count > 0) sockets = raw.socket_count;
  return {
    unidentified: raw.is_identified === false,
    ethereal: attributes.ethereal === true || raw.is_ethereal === true,
    sockets,
    corrupted: attributes.corrupted === true || raw.corrupted === true,
    desecrated: attributes.desecration === "true" || raw.desecrated === true,
  };
}

export interface SocketEntry {
  name: string;
  lines: string[];
}

/** The items in the sockets: each one's name, its line labels and its further property texts. */
export function socketEntries(item: InventoryItem): SocketEntry[] {
  const socketed = item.raw.socketed;
  if (!Array.isArray(socketed)) return [];
  return socketed.map((child) => {
    if (!isRecord(child)) return { name: text("socketedItem"), lines: [] };
    const labels = socketedModifiers(child).map((row) => row.label);
    const name = isText(child.name) && child.name !== "" ? child.name : text("socketedItem");
    return { name, lines: [...labels, ...newTexts(child.properties, new Set(labels.map(comparable)))] };
  });
}

/** The base's name when it says more than the item's own name. */
export function baseLine(item: InventoryItem): string | null {
  const name = record(item.raw.base).name;
  return isText(name) && name !== "" && name !== item.name ? name : null;
}

export const showsAffixTierNote = (item: InventoryItem): boolean => AFFIX_TIER_QUALITIES.has(item.attributes.quality.toLowerCase());
