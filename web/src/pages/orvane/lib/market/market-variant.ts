// The comparable identity of an item, made the same way for the own item and every listing item.
import type { ItemRoll } from "../rolls/item-rolls";
import { isRecord, isText } from "../ledger/records/saved-record";
import type { InventoryItem } from "../ledger/types";
import { lazy } from "@/lib/lazy";

/** What the identity reads of an analysed roll. */
export type VariantRoll = Pick<ItemRoll, "key" | "value" | "important" | "uncertain">;

export interface Variant {
  baseCode: string;
  quantity: number;
  occupiedSockets: number;
  socketContents: string[];
  ethereal: boolean;
  corrupted: boolean;
  desecrated: boolean;
  sockets: number;
  identified: boolean | null;
  runeword: boolean;
  corruptionRolls: string[];
  skills: [string, number | null][];
  /** The twelve members above as compact JSON, in that order: a stored format. */
  key: string;
  uncertain: boolean;
}

const defaultCollator = lazy(() => new Intl.Collator());

const fieldsOf = (value: unknown): Record<string, unknown> => (isRecord(value) ? value : {});

/** A socketed child's modifiers as compact [name, values] texts, sorted; none when it lists no modifiers. */
export function childModifierTexts(child: unknown): string[] | undefined {
  const { modifiers } = fieldsOf(child);
  if (!Array.isArray(modifiers)) return undefined;
  return modifiers.map((modifier) => JSON.stringify([fieldsOf(modifier).name, fieldsOf(modifier).values])).sort();
}

/** One socketed child as [name, base code, its modifier texts]; a missing name or code is null. */
function socketedText(child: unknown): string {
  const { name, base_code: baseCode } = fieldsOf(child);
  return JSON.stringify([isText(name) ? name : null, isText(baseCode) ? baseCode : null, childModifierTexts(child) ?? []]);
}

export function variant(item: InventoryItem, rolls: readonly VariantRoll[]): Variant {
  const { attributes, raw } = item;
  const important = rolls.filter((roll) => roll.important);
  const socketContents = Array.isArray(raw.socketed) ? raw.socketed.map(socketedText).sort() : [...(attributes.socketContents ?? [])].sort();
  const identity = {
    baseCode: item.baseCode,
    quantity: item.quantity,
    occupiedSockets: attributes.occupiedSockets ?? 0,
    socketContents,
    ethereal: attributes.ethereal ?? false,
    corrupted: attributes.corrupted ?? false,
    desecrated: attributes.desecration === "true",
    sockets: attributes.sockets ?? 0,
    identified: typeof raw.is_identified === "boolean" ? raw.is_identified : null,
    runeword: raw.is_runeword === true,
    corruptionRolls: [...(attributes.corruptionRolls ?? [])].sort(),
    skills: important.map((roll): [string, number | null] => [roll.key, roll.value]).sort((a, b) => defaultCollator().compare(a[0], b[0])),
  };
  const uncertain = important.some((roll) => roll.uncertain || roll.value === null) || identity.occupiedSockets > socketContents.length;
  return { ...identity, key: JSON.stringify(identity), uncertain };
}

/** Plain-text differences of a listing from the own item; none means the listing matches. */
export function differences(own: Variant, other: Variant): string[] {
  const texts: string[] = [];
  const json = JSON.stringify;
  if (own.baseCode !== other.baseCode) texts.push(`Different base (${other.baseCode})`);
  if (own.quantity !== other.quantity) texts.push(`Different quantity (${other.quantity})`);
  if (own.occupiedSockets !== other.occupiedSockets || json(own.socketContents) !== json(other.socketContents)) {
    texts.push("Different socket contents");
  }
  if (own.ethereal !== other.ethereal) texts.push("Different ethereal state");
  if (own.corrupted !== other.corrupted) texts.push("Different corruption state");
  if (own.desecrated !== other.desecrated) texts.push("Different desecration state");
  if (own.sockets !== other.sockets) texts.push(`Different sockets (${other.sockets})`);
  if (own.identified !== other.identified) texts.push("Different identification state");
  if (own.runeword !== other.runeword) texts.push("Different runeword state");
  if (json(own.corruptionRolls) !== json(other.corruptionRolls)) texts.push("Different corruption rolls");
  if (json(own.skills) !== json(other.skills)) texts.push("Different skill rolls");
  if (own.uncertain || other.uncertain) texts.push("Natural skill rolls could not be verified");
  return texts;
}
