// Line by line, what an item's natural roll is and where it stands in its range: the measured total,
// the item's own share once socketed items and corruptions are taken out, the range and a grade.
// It reads saved data only; a contribution that cannot be established makes the roll unknown, never perfect.
import { allItems, type CatalogueItem } from "@/game/tables/items";
import { modifierByName } from "@/game/tables/modifiers";
import type { Modifier } from "@/game/market/GetMarketListingsResponse";
import { amountIndex, buildCardModel, type CardMod, type SocketedItem } from "@/game/market/card-model";
import { modStatValue, modToStatKey } from "@/game/market/mod-to-stat-key";
import { parseStatKey } from "@/game/market/stat-key";
import { bhStatRange, type Item as RangeItem, type Stat } from "@/game/rules/stat-ranges";
import { isFiniteNumber, isRecord, isText } from "../ledger/records/saved-record";
import { resolveStackedAffixRange } from "./stacked-affix-ranges";
import type { InventoryItem } from "../ledger/types";
import { lazy } from "@/lib/lazy";

/** A saved modifier line as the analysis reads it: every value a finite number. */
export interface ModifierRow extends Modifier {
  values: number[];
  corrupted?: true;
}

type RollGrade = "max" | "near-max";

export interface ItemRoll {
  /** The line's market property key, or its name with its leading values when it has none. */
  key: string;
  name: string;
  label: string;
  /** The natural roll; null whenever the line is uncertain. */
  value: number | null;
  /** The saved number at the measured index, which may include socket and corruption shares. */
  observedValue: number | null;
  observedValues: number[];
  min?: number;
  max?: number;
  rangeKind?: "combined" | "unverified";
  rangeNote?: string;
  grade?: RollGrade;
  variable: boolean;
  important: boolean;
  uncertain: boolean;
  amountIndex?: number;
  /** The one numeral of the label that shows the natural roll, and where it starts. */
  amountText?: string;
  amountOffset?: number;
}

/** Anything holding a saved record and saved modifier lines: an item, or a socketed child. */
export interface SavedLines {
  raw: Record<string, unknown>;
  attributes: { modifiers: readonly { name: string; values: readonly unknown[] }[] };
}

export const DEFAULT_ROLL_SEASON = "14";
/** Game-data ranges follow the season-14 tables. */
const GAME_DATA_SEASONS: ReadonlySet<string> = new Set(["14", "s14"]);
const SOCKETED_ITEM = "Socketed item";
const NEAR_MAX_SHARE = 0.9;
const PER_LEVEL_SUFFIX = "_perlevel";
const CHARACTER_LEVEL_TEXT = "based on character level";
const CHANCE_TO_CAST_VALUES = 3;

/** Lines whose leading values are parameters such as a skill, tab or level. */
const PARAMETERISED =
  /^(?:item_addclassskills|item_addskill_tab|item_singleskill|item_nonclassskill|item_elemskill_\w+|item_aura|item_skillon\w+|item_charged_skill)$/;
const CHANCE_TO_CAST = /^item_skillon\w+$/;
const SKILL_LINE = /^(?:item_allskills|item_addclassskills|item_addskill_tab|item_singleskill|item_nonclassskill|item_elemskill_\w+)$/;
/** Beneficial lines whose natural roll can be graded against its range. */
const GRADEABLE =
  /^(?:strength|dexterity|vitality|energy|fire_?resist|cold_?resist|light_?resist|poison_?resist|all_resist|maxdamage_percent|mindamage_percent|armorclass|armorclass_percent|maxhp|maxmana|item_allskills|item_addclassskills|item_addskill_tab|item_singleskill|item_nonclassskill|item_elemskill_\w+|item_fasterattackrate|item_fastercastrate|item_fastermovevelocity|item_fastergethitrate|item_fasterblockrate|item_magicbonus|item_goldbonus)$/;
const NUMERAL = /\d+(?:\.\d+)?/g;

function toRow(element: unknown): ModifierRow | null {
  if (!isRecord(element) || !isText(element.name) || element.name === "") return null;
  const name = element.name;
  const values = Array.isArray(element.values) && element.values.every(isFiniteNumber) ? [...element.values] : [];
  const label = isText(element.label) && element.label !== "" ? element.label : values.length > 0 ? `${name}: ${values.join(", ")}` : name;
  const row: ModifierRow = { name, values, label, priority: isFiniteNumber(element.priority) ? element.priority : 0 };
  if (isFiniteNumber(element.min)) row.min = element.min;
  if (isFiniteNumber(element.max)) row.max = element.max;
  if (element.corrupted === true) row.corrupted = true;
  return row;
}

/** The item's modifier rows, highest priority first; rows of equal priority keep their saved order. */
export function savedModifiers(item: SavedLines): ModifierRow[] {
  const source: readonly unknown[] = Array.isArray(item.raw.modifiers) ? item.raw.modifiers : (item.attributes.modifiers ?? []);
  const rows = source.flatMap((element) => toRow(element) ?? []);
  return rows.sort((a, b) => b.priority - a.priority);
}

/** The modifier rows of one socketed child, read from its own record. */
export const socketedModifiers = (child: unknown): ModifierRow[] => savedModifiers({ raw: isRecord(child) ? child : {}, attributes: { modifiers: [] } });

/** Display name and game key to catalogue rows, in catalogue order. */
const catalogueByName = lazy((): ReadonlyMap<string, readonly CatalogueItem[]> => {
  const byName = new Map<string, CatalogueItem[]>();
  const add = (name: string, row: CatalogueItem) => {
    const list = byName.get(name);
    if (!list) byName.set(name, [row]);
    else if (!list.includes(row)) list.push(row);
  };
  for (const row of allItems) {
    add(row.name, row);
    add(row.key, row);
  }
  return byName;
});

const KIND_OF_QUALITY: ReadonlyMap<string, CatalogueItem["kind"]> = new Map([
  ["Unique", "item.unique"],
  ["Set", "item.set-item"],
]);

const capitalise = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);

function rangeInput(item: InventoryItem, rows: readonly ModifierRow[]): RangeItem {
  const quality = capitalise(item.attributes.quality);
  const kind = KIND_OF_QUALITY.get(quality);
  const catalogued = (catalogueByName().get(item.name) ?? []).find((row) => kind === undefined || row.kind === kind);
  const base = item.raw.base;
  const stats: Stat[] = [];
  for (const row of rows) {
    const entry = modifierByName.get(row.name);
    if (entry && row.values.length === 1) stats.push({ stat_id: entry.id, name: row.label, value: row.values[0]! });
  }
  return {
    name: catalogued?.key ?? item.name,
    quality,
    type: isRecord(base) && isText(base.name) ? base.name : item.baseCode,
    iLevel: isFiniteNumber(item.attributes.level) ? item.attributes.level : 0,
    isRuneword: item.raw.is_runeword === true,
    runeword: item.name,
    stats,
  };
}

interface Socket {
  name: string;
  modifiers: ModifierRow[];
}

interface ItemContext {
  item: InventoryItem;
  seasonId: string;
  input: RangeItem;
  sockets: Socket[];
  socketDataMissing: boolean;
  card: readonly CardMod[];
  runeword: boolean;
  corruptionNames: ReadonlySet<string>;
  unknownCorruption: boolean;
}

const listLength = (value: unknown): number => (Array.isArray(value) ? value.length : 0);

function corruptionNamesOf(item: InventoryItem): string[] {
  const { corruptions } = item.raw;
  if (Array.isArray(corruptions)) return corruptions.filter(isText);
  if (isText(corruptions)) return [corruptions];
  return Array.isArray(item.attributes.corruptionRolls) ? item.attributes.corruptionRolls.filter(isText) : [];
}

function itemContext(item: InventoryItem, rows: ModifierRow[], seasonId: string): ItemContext {
  const { raw, attributes } = item;
  const elements: readonly unknown[] = Array.isArray(raw.socketed) ? raw.socketed : [];
  const sockets = elements.map((element) => ({
    name: isRecord(element) && isText(element.name) ? element.name : SOCKETED_ITEM,
    modifiers: socketedModifiers(element),
  }));
  const occupied = Math.max(
    isFiniteNumber(attributes.occupiedSockets) ? attributes.occupiedSockets : 0,
    isFiniteNumber(raw.socketed_count) ? raw.socketed_count : 0,
    listLength(attributes.socketContents),
  );
  const socketDataMissing = occupied > elements.length || elements.some((element) => !isRecord(element) || !Array.isArray(element.modifiers));
  const runeword = raw.is_runeword === true;
  const socketed: SocketedItem[] = sockets;
  const card = buildCardModel({ modifiers: rows, socketed, is_runeword: runeword }).mods;
  const names = corruptionNamesOf(item);
  const rowNames = new Set(rows.map((row) => row.name));
  const corrupted = attributes.corrupted === true || raw.corrupted === true;
  const unknownCorruption = corrupted && (names.length === 0 || names.some((name) => !rowNames.has(name)));
  return {
    item,
    seasonId,
    input: rangeInput(item, rows),
    sockets,
    socketDataMissing,
    card,
    runeword,
    corruptionNames: new Set(names),
    unknownCorruption,
  };
}

function fallbackKey(row: ModifierRow): string {
  return row.values.length >= 2 ? `${row.name}{${row.values.slice(0, -1).join(",")}}` : row.name;
}

function layoutValid(row: ModifierRow, measured: number | null): boolean {
  if (!PARAMETERISED.test(row.name)) return true;
  if (CHANCE_TO_CAST.test(row.name) && row.values.length === CHANCE_TO_CAST_VALUES && measured === 0) return true;
  return row.values.length >= 2 && measured !== null && measured > 0;
}

/** Whether some socket holds a line of the same name and parameters that adds to this one. */
function hasSocketContributor(row: ModifierRow, index: number, sockets: readonly Socket[]): boolean {
  return sockets.some((socket) =>
    socket.modifiers.some((line) => {
      if (line.name !== row.name) return false;
      const lineIndex = amountIndex(line);
      if (lineIndex === null) return false;
      const amount = line.values[lineIndex];
      if (amount === undefined || amount === 0) return false;
      for (let position = 0; position < index; position += 1) {
        if (line.values[position] !== row.values[position]) return false;
      }
      return true;
    }),
  );
}

interface Range {
  min: number;
  max: number;
}

const ordered = (a: number, b: number): Range => ({ min: Math.min(a, b), max: Math.max(a, b) });

function gameDataRange(context: ItemContext, row: ModifierRow): Range | null {
  if (!GAME_DATA_SEASONS.has(context.seasonId)) return null;
  const entry = modifierByName.get(row.name);
  if (!entry) return null;
  const param = row.values.length > 1 ? row.values[0]! : 0;
  const range = bhStatRange(context.input, entry.id, param);
  return range && isFiniteNumber(range.min) && isFiniteNumber(range.max) ? { min: range.min, max: range.max } : null;
}

function gradeOf(row: ModifierRow, value: number | null, range: Range | null, uncertain: boolean, variable: boolean): RollGrade | undefined {
  if (uncertain || !variable || value === null || range === null) return undefined;
  const { min, max } = range;
  if (value < min || value > max || min < 0) return undefined;
  if (!GRADEABLE.test(row.name) || row.name.endsWith(PER_LEVEL_SUFFIX)) return undefined;
  if (row.label.toLowerCase().includes(CHARACTER_LEVEL_TEXT)) return undefined;
  if (value === max) return "max";
  return (value - min) / (max - min) >= NEAR_MAX_SHARE ? "near-max" : undefined;
}

/** The one numeral of the label equal to the roll, or null when there is none or more than one. */
function highlightOf(label: string, value: number): { text: string; offset: number } | null {
  const target = Math.abs(value);
  let found: { text: string; offset: number } | null = null;
  for (const match of label.matchAll(NUMERAL)) {
    if (Number(match[0]) !== target) continue;
    if (found) return null;
    found = { text: match[0], offset: match.index };
  }
  return found;
}

function analyseRow(context: ItemContext, row: ModifierRow): ItemRoll {
  const statKey = modToStatKey(row);
  const key = statKey ?? fallbackKey(row);
  const measured = statKey !== null ? parseStatKey(statKey).valueIndex : amountIndex(row);
  const observedAt = measured !== null && layoutValid(row, measured) ? row.values[measured] : undefined;
  const observedValue = observedAt ?? null;

  const corrupted = row.corrupted === true || context.corruptionNames.has(row.name) || context.unknownCorruption;
  const own = context.card.find((line) => line.mod === row);
  const rowIndex = amountIndex(row);
  const contributors = rowIndex !== null && hasSocketContributor(row, rowIndex, context.sockets);
  const splitRefused = !context.runeword && contributors && (!own || own.sources.length === 0);
  // The card model's fallback to the plain total is fine for display, but never proves a natural roll.
  const unsafeSplit = context.sockets.length > 0 && (!own || own.own === null || splitRefused);
  const uncertain = observedValue === null || corrupted || context.socketDataMissing || unsafeSplit;

  let value: number | null = null;
  if (!uncertain) {
    value = own && rowIndex === measured && own.own !== null ? own.own : modStatValue(row.values, key);
  }

  const stacked = resolveStackedAffixRange(context.item, row.name, value, context.seasonId);
  let range: Range | null = null;
  if (stacked?.rangeKind === "combined") range = { min: stacked.min, max: stacked.max };
  else if (stacked === undefined) {
    if (row.min !== undefined && row.max !== undefined) range = ordered(row.min, row.max);
    else range = gameDataRange(context, row);
  }

  const variable = range !== null && range.min < range.max;
  const grade = gradeOf(row, value, range, uncertain, variable);
  const highlight = variable && !uncertain && value !== null && value === observedValue ? highlightOf(row.label, value) : null;

  const roll: ItemRoll = {
    key,
    name: row.name,
    label: row.label,
    value,
    observedValue,
    observedValues: [...row.values],
    variable,
    important: SKILL_LINE.test(row.name),
    uncertain,
  };
  if (stacked) {
    roll.rangeKind = stacked.rangeKind;
    roll.rangeNote = stacked.rangeNote;
  }
  if (range) {
    roll.min = range.min;
    roll.max = range.max;
  }
  if (grade) roll.grade = grade;
  if (measured !== null) roll.amountIndex = measured;
  if (highlight) {
    roll.amountText = highlight.text;
    roll.amountOffset = highlight.offset;
  }
  return roll;
}

/** One analysed roll per saved modifier row, in the order of `savedModifiers`. */
export function inspectItemRolls(item: InventoryItem, seasonId: string = DEFAULT_ROLL_SEASON): ItemRoll[] {
  const rows = savedModifiers(item);
  if (rows.length === 0) return [];
  const context = itemContext(item, rows, seasonId);
  return rows.map((row) => analyseRow(context, row));
}
