// Whether a saved item is covered by the season's equipment model of corruption, and the odds of its three
// outcome categories. Missing, malformed or disagreeing copies of a fact make the item's state unknown.
import { BUILD_SETTINGS } from "@/build-settings";
import { STAT_RANGE_DATA } from "@/game/tables/stat-ranges.data";
import { own, typeChain } from "@/game/rules/stat-ranges";
import { WEAPON_TYPES } from "@/game/market/weapon-groups";
import type { InventoryItem } from "../ledger/types";

export const CORRUPTION_RULES = Object.freeze({
  seasonId: "14",
  sourceUrl: `https://wiki.${BUILD_SETTINGS.siteDomain}/wiki/Corruptions?oldid=24406`,
});

export type CorruptionExclusion =
  | "unsupported-season"
  | "item-not-present"
  | "runeword"
  | "unsupported-quality"
  | "unsupported-item"
  | "already-corrupted"
  | "desecrated"
  | "unidentified"
  | "unknown-item-state";

type SocketMode = "can-add" | "already-socketed" | "not-socketable";

interface CorruptionProbabilities {
  readonly brick: number;
  readonly modifier: number;
  readonly sockets: number;
}

export type CorruptionModel =
  | { readonly eligible: false; readonly reason: CorruptionExclusion }
  | { readonly eligible: true; readonly socketMode: SocketMode; readonly probabilities: CorruptionProbabilities };

/** @public */
export const QUALITIES: ReadonlySet<string> = new Set(["magic", "rare", "crafted", "unique", "set"]);
/** The corruption rules leave the scythes out of the weapons; every other weapon type of the market is in. */
const SCYTHE = "sc9";
/** @public */
export const WEAPONS: ReadonlySet<string> = new Set(WEAPON_TYPES.filter((type) => type !== SCYTHE));
/** @public */
export const SOCKET_ARMOR: ReadonlySet<string> = new Set(["tors", "helm", "shld"]);
/** @public */
export const NONSOCKET_EQUIPMENT: ReadonlySet<string> = new Set(["boot", "glov", "belt", "ring", "amul"]);

const PROBABILITIES: Readonly<Record<SocketMode, CorruptionProbabilities>> = {
  "can-add": { brick: 0.25, modifier: 0.5, sockets: 0.25 },
  "already-socketed": { brick: 0.25, modifier: 0.75, sockets: 0 },
  "not-socketable": { brick: 0.25, modifier: 0.75, sockets: 0 },
};

const MAX_SOCKETS = 6;
const RUNEWORD_QUALITY = "runeword";
const SEASON_PREFIX = "s";
const CORRUPTED_LINE = "corrupted";
const NOT_DESECRATED = "false";

type UnknownRecord = Readonly<Record<string, unknown>>;

/** Surrounding white space removed, lower-cased. */
export const normalise = (text: string): string => text.trim().toLowerCase();

const isAmount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;
const isWholeAmount = (value: unknown): value is number => isAmount(value) && Number.isInteger(value);

/** The value itself when it is an object that is not a list, else an empty record. */
export function recordView(value: unknown): UnknownRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as UnknownRecord) : {};
}

/** The copies that are present agree on one value of the accepted kind; else unknown. */
function agreed<T>(values: readonly unknown[], accepts: (value: unknown) => value is T): T | undefined {
  const present = values.filter((value) => value !== undefined);
  const first = present[0];
  if (!accepts(first)) return undefined;
  return present.every((value) => accepts(value) && value === first) ? first : undefined;
}

/** Of several copies of one flag: the first present copy when every present copy is that same boolean. */
export const knownBoolean = (...values: readonly unknown[]): boolean | undefined => agreed(values, (value): value is boolean => typeof value === "boolean");

/** Of several copies of a socket count: the first present copy when every present copy is that same count, 0 to 6. */
export const knownSockets = (...values: readonly unknown[]): number | undefined =>
  agreed(values, (value): value is number => isWholeAmount(value) && value <= MAX_SOCKETS);

/** A type and, recursively, every parent type, each once: the range engine's type chain. @public */
export const typeAncestry = (type: string): Set<string> => typeChain(type);

const meets = (set: ReadonlySet<string>, ancestry: ReadonlySet<string>) => [...ancestry].some((type) => set.has(type));

/** The base's socket class: socketable, never socketed, or outside the equipment model. */
function socketClass(baseCode: string): "socketable" | "never" | undefined {
  const type = own(STAT_RANGE_DATA.bases, baseCode)?.[0];
  if (type === undefined) return undefined;
  const ancestry = typeAncestry(type);
  if (meets(NONSOCKET_EQUIPMENT, ancestry)) return "never";
  if (WEAPONS.has(type) || meets(SOCKET_ARMOR, ancestry)) return "socketable";
  return undefined;
}

const isNonEmptyList = (value: unknown) => Array.isArray(value) && value.length > 0;

function rawCorruptionList(value: unknown): "corrupted" | "unknown" | undefined {
  if (value === undefined || value === null) return undefined;
  if (typeof value === "string") return value.trim() === "" ? undefined : "corrupted";
  if (Array.isArray(value)) return value.length > 0 ? "corrupted" : undefined;
  return "unknown";
}

const isCorruptedLine = (line: unknown) => {
  const { name, values } = recordView(line);
  return name === CORRUPTED_LINE && Array.isArray(values) && values.some((value) => typeof value === "number" && value > 0);
};

function hasCorruptedLine(attributeModifiers: unknown, raw: UnknownRecord): boolean {
  const rawModifiers = Array.isArray(raw["modifiers"]) ? raw["modifiers"].map(recordView) : [];
  if (rawModifiers.some((line) => line["corrupted"] === true)) return true;
  const attributeLines = Array.isArray(attributeModifiers) ? attributeModifiers : [];
  return [...attributeLines, ...rawModifiers].some(isCorruptedLine);
}

function stateDisagrees(item: InventoryItem, raw: UnknownRecord, sockets: number, never: boolean): boolean {
  const attributes = recordView(item.attributes);
  if (knownBoolean(attributes["corrupted"], raw["corrupted"]) !== false) return true;
  if (raw["desecrated"] !== false || raw["is_identified"] !== true || raw["is_runeword"] !== false) return true;
  if (raw["base_code"] !== undefined && raw["base_code"] !== item.baseCode) return true;
  if (raw["is_socketed"] !== undefined && raw["is_socketed"] !== sockets > 0) return true;
  for (const occupied of [attributes["occupiedSockets"], raw["socketed_count"]]) {
    if (occupied !== undefined && (!isWholeAmount(occupied) || occupied > sockets)) return true;
  }
  const socketed = raw["socketed"];
  if (socketed !== undefined && (!Array.isArray(socketed) || socketed.length > sockets)) return true;
  const contents = attributes["socketContents"];
  if (Array.isArray(contents) && contents.length > sockets) return true;
  return never && sockets > 0;
}

const refuse = (reason: CorruptionExclusion): CorruptionModel => ({ eligible: false, reason });

export function corruptionModel(item: InventoryItem, seasonId: string = CORRUPTION_RULES.seasonId): CorruptionModel {
  const season = normalise(String(seasonId));
  if ((season.startsWith(SEASON_PREFIX) ? season.slice(SEASON_PREFIX.length) : season) !== CORRUPTION_RULES.seasonId) {
    return refuse("unsupported-season");
  }
  if (item.status !== "present") return refuse("item-not-present");
  const attributes = recordView(item.attributes);
  const raw = recordView(item.raw);
  const quality = typeof attributes["quality"] === "string" ? normalise(attributes["quality"]) : "";
  if (quality === RUNEWORD_QUALITY || raw["is_runeword"] === true) return refuse("runeword");
  if (!QUALITIES.has(quality)) return refuse("unsupported-quality");
  const baseClass = typeof item.baseCode === "string" ? socketClass(normalise(item.baseCode)) : undefined;
  if (baseClass === undefined || item.quantity !== 1) return refuse("unsupported-item");

  if (attributes["corrupted"] === true || raw["corrupted"] === true || isNonEmptyList(attributes["corruptionRolls"])) {
    return refuse("already-corrupted");
  }
  const listed = rawCorruptionList(raw["corruptions"]);
  if (listed === "corrupted") return refuse("already-corrupted");
  if (listed === "unknown") return refuse("unknown-item-state");
  if (hasCorruptedLine(attributes["modifiers"], raw)) return refuse("already-corrupted");
  const desecration = attributes["desecration"];
  if (raw["desecrated"] === true || (desecration !== undefined && desecration !== NOT_DESECRATED)) return refuse("desecrated");
  if (raw["is_identified"] === false) return refuse("unidentified");

  const sockets = knownSockets(attributes["sockets"], raw["socket_count"]);
  const never = baseClass === "never";
  if (sockets === undefined || stateDisagrees(item, raw, sockets, never)) return refuse("unknown-item-state");
  const socketMode: SocketMode = never ? "not-socketable" : sockets > 0 ? "already-socketed" : "can-add";
  return { eligible: true, socketMode, probabilities: PROBABILITIES[socketMode] };
}
