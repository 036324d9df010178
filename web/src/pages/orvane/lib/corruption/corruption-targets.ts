// The corruption outcomes worth aiming for on an item the corruption model accepts, from its equipment slot
// and natural rolls alone, without prices; for an item that can gain sockets, the socket maximum.
import { SOCKET_CAPS } from "@/game/tables/socket-caps.data";
import { STAT_RANGE_DATA } from "@/game/tables/stat-ranges.data";
import { TOOLTIP_DATA } from "@/game/tables/tooltip.data";
import { own, typeChain } from "@/game/rules/stat-ranges";
import { corruptionModel, normalise, recordView } from "./corruption-model";
import { inspectItemRolls, type ItemRoll } from "../rolls/item-rolls";
import type { InventoryItem } from "../ledger/types";

export type TargetKind = "sockets" | "skills" | "fcr" | "ias" | "damage" | "mf" | "frw" | "defense";
type TargetReason = "facets" | "flexible" | "skills" | "caster" | "attack" | "mf" | "movement" | "defense";
export type Slot = "weapon" | "tors" | "shld" | "helm" | "glov" | "boot" | "belt" | "amul" | "ring";

export interface CorruptionTargetTip {
  readonly kind: TargetKind;
  readonly reason: TargetReason;
  readonly value?: number;
  readonly total?: number;
}

export interface CorruptionTargets {
  readonly tips: readonly CorruptionTargetTip[];
  readonly socketMaximum?: number;
}

/** A slot's outcomes: a number is the fixed bonus, true an outcome with several rolls and no fixed bonus. */
interface SlotTargets {
  readonly skills?: true;
  readonly fcr?: number;
  readonly ias?: number | true;
  readonly damage?: true;
  readonly frw?: number;
}

const SLOT_TARGETS: Readonly<Record<Slot, SlotTargets>> = {
  weapon: { skills: true, fcr: 20, ias: true, damage: true },
  tors: { skills: true, fcr: 20, frw: 20 },
  shld: { skills: true, fcr: 10 },
  helm: { skills: true },
  glov: { fcr: 10, ias: 10, damage: true },
  boot: { frw: 15 },
  belt: { fcr: 10, ias: 10, frw: 10 },
  amul: { skills: true, fcr: 10, damage: true, frw: 10 },
  ring: { fcr: 10, frw: 10 },
};

/** The armour and jewellery slots, in the order they are looked for in a base's type chain. */
const SLOT_TYPES: readonly Exclude<Slot, "weapon">[] = ["tors", "shld", "helm", "glov", "boot", "belt", "amul", "ring"];

/** @public */
export const ELEMENTAL = /^(?:passive_(?:fire|ltng|cold|pois)_(?:mastery|pierce)|item_elemskill_(?:fire|lightning|cold|poison))$/;
/** @public */
export const SKILL = /^(?:item_allskills|item_addclassskills|item_addskill_tab|item_singleskill|item_nonclassskill|item_elemskill_\w+)$/;
/** @public */
export const ATTACK = /^(?:maxdamage_percent|mindamage_percent|lifedrainmindam|manadrainmindam|item_fasterattackrate|item_deadlystrike|item_crushingblow)$/;

const ALL_SKILLS_BONUS = 1;
const STAT = { skills: "item_allskills", fcr: "item_fastercastrate", ias: "item_fasterattackrate", frw: "item_fastermovevelocity" };
const MAGIC_FIND = "item_magicbonus";
const CASTER_TYPES: ReadonlySet<string> = new Set(["staf", "wand", "orb"]);
/** Rolls are read under the model's season, whatever the season given. */
const TARGET_SEASON = "14";

const MIN_LEVEL = 1;
const MAX_LEVEL = 99;
const BAND_LIMITS = [25, 40] as const;
const OFF_WEAPON_CEILING = 3;
const TWO_HAND_CEILING = 6;
const ONE_HAND_CEILING = 4;

const baseType = (baseCode: string): string => own(STAT_RANGE_DATA.bases, baseCode)?.[0] ?? "";

/** The equipment slot of a base the corruption model accepted. */
export function slotFor(baseCode: string): Slot {
  const chain = typeChain(baseType(baseCode));
  return SLOT_TYPES.find((slot) => chain.has(slot)) ?? "weapon";
}

/** The item level its present copies agree on, a whole number from 1 to 99; else none. */
const isLevel = (copy: unknown): copy is number => Number.isInteger(copy) && (copy as number) >= MIN_LEVEL && (copy as number) <= MAX_LEVEL;

function itemLevel(item: InventoryItem): number | undefined {
  const copies = [recordView(item.attributes)["level"], recordView(item.raw)["item_level"]].filter((copy) => copy !== undefined);
  const first = copies[0];
  return isLevel(first) && copies.every((copy) => copy === first) ? first : undefined;
}

function weaponCeiling(baseCode: string): number | undefined {
  const row = own(TOOLTIP_DATA.bases, baseCode);
  if (row === undefined) return undefined;
  const oneHand = row[4] !== 0;
  const twoHand = row[5] !== 0;
  if (oneHand === twoHand) return undefined;
  return twoHand ? TWO_HAND_CEILING : ONE_HAND_CEILING;
}

/** The largest socket count a corruption can give the item, or none. */
export function socketMaximum(item: InventoryItem, slot: Slot): number | undefined {
  const baseCode = normalise(item.baseCode);
  const caps = own(SOCKET_CAPS, baseCode);
  const level = itemLevel(item);
  if (caps === undefined || level === undefined) return undefined;
  const band = BAND_LIMITS.filter((limit) => level > limit).length;
  const limit = caps[band]!;
  const ceiling = slot === "weapon" ? weaponCeiling(baseCode) : OFF_WEAPON_CEILING;
  if (ceiling === undefined || !(limit > 0)) return undefined;
  return Math.min(limit, ceiling);
}

/** The saved stat plus the bonus, when exactly one certain line of the stat shows one number of at least 0. */
function totalOf(rolls: readonly ItemRoll[], stat: string, value: number): number | undefined {
  const lines = rolls.filter((roll) => roll.name === stat);
  if (lines.length !== 1) return undefined;
  const [line] = lines;
  const observed = line!.observedValue;
  if (line!.uncertain || typeof observed !== "number" || !(observed >= 0) || line!.observedValues.length !== 1) return undefined;
  return observed + value;
}

export function corruptionTargets(item: InventoryItem, seasonId = TARGET_SEASON): CorruptionTargets {
  const model = corruptionModel(item, seasonId);
  if (!model.eligible) return { tips: [] };
  const baseCode = normalise(item.baseCode);
  const slot = slotFor(baseCode);
  const targets = SLOT_TARGETS[slot];
  const type = baseType(baseCode);

  const rolls = inspectItemRolls(item, TARGET_SEASON);
  const natural = rolls.filter((roll) => !roll.uncertain && roll.value !== null && roll.value > 0);
  const has = (pattern: RegExp | string) => natural.some((roll) => (typeof pattern === "string" ? roll.name === pattern : pattern.test(roll.name)));

  const elemental = has(ELEMENTAL);
  const attackStats = has(ATTACK);
  const caster = elemental || has(STAT.fcr) || (!attackStats && (has(SKILL) || CASTER_TYPES.has(type)));
  const attack = attackStats || (slot === "weapon" && !caster);

  const tips: CorruptionTargetTip[] = [];
  const add = (kind: TargetKind, reason: TargetReason, value?: number, stat?: string) => {
    const total = value !== undefined && stat !== undefined ? totalOf(rolls, stat, value) : undefined;
    tips.push({ kind, reason, ...(value === undefined ? {} : { value }), ...(total === undefined ? {} : { total }) });
  };

  let maximum: number | undefined;
  if (model.socketMode === "can-add") {
    maximum = socketMaximum(item, slot);
    add("sockets", elemental ? "facets" : "flexible", maximum);
  }
  if (targets.skills) add("skills", "skills", ALL_SKILLS_BONUS, STAT.skills);
  if (caster && targets.fcr !== undefined) add("fcr", "caster", targets.fcr, STAT.fcr);
  if (attack && targets.ias !== undefined) add("ias", "attack", targets.ias === true ? undefined : targets.ias, STAT.ias);
  if (attack && targets.damage) add("damage", "attack");
  if (targets.frw !== undefined && (slot === "boot" || has(STAT.frw))) add("frw", "movement", targets.frw, STAT.frw);
  if (has(MAGIC_FIND) || tips.length === 0) add("mf", "mf");
  if (slot === "boot" || (!caster && !attack && !has(SKILL))) add("defense", "defense");

  return maximum === undefined ? { tips } : { tips, socketMaximum: maximum };
}
