/**
 * The item of Zarn's market listings, which is also the stash service's item record, and its
 * modifier lines. Only the fields the page reads are declared; the services send more.
 */

/** One modifier line of a market or stash item. */
export interface Modifier {
  /** The stat's name as the game's stat table names it, or one of the market's marker names. */
  name: string;
  /** The line's numbers, parameters first; a stash row may carry a text among them. */
  values: (number | string)[];
  /** The line as the site draws it. */
  label: string;
  /** Display order: highest first. */
  priority: number;
  corrupted?: boolean;
  /** The roll range the site gives for the line; the two ends may come in either order. */
  min?: number;
  max?: number;
}

interface ItemQuality {
  /** Magic, Rare, Crafted, Set, Unique ...; compared without regard to case. */
  name: string;
  id?: number;
}

interface ItemBase {
  /** The base code, on stash rows. */
  id?: string;
  name?: string;
  /** One single item type code, never the catalogue's grouped form. */
  type_code?: string;
  /** `normal`: the base code of the base's normal tier. */
  codes?: { normal?: string };
}

interface ItemLocation {
  /** Where the item lies; only an item in the "shared stash" (any letter case) is listed. */
  storage: string;
  /** The shared stash page, counted from 1. */
  stash_page: number;
}

interface ItemDamageRange {
  minimum: number;
  maximum: number;
}

/** The listed item, or a stash row. @public */
export interface ItemDetail {
  hash: string;
  name: string;
  account_id?: string;
  /** May be missing on a stash row, whose `base.id` then carries it. */
  base_code?: string;
  base?: ItemBase;
  quality: ItemQuality;
  item_level?: number;
  graphic_id?: number;
  /** Totals: what the socketed items add is counted in. */
  modifiers: Modifier[];
  is_ethereal?: boolean;
  corrupted?: boolean;
  desecrated?: boolean;
  /** The corruption roll; a single text counts as one name, null or absence as none. */
  corruptions?: string[] | string | null;
  socket_count?: number;
  socketed_count?: number;
  is_socketed?: boolean;
  /** The items in the sockets, in socket order; a runeword lists its runes here. */
  socketed?: ItemDetail[];
  is_runeword?: boolean;
  /** False for an unidentified item; absent when not known. */
  is_identified?: boolean;
  is_hardcore?: boolean;
  is_ladder?: boolean;
  location?: ItemLocation;
  position?: { column: number; row: number };
  properties?: string[];
  requirements?: { strength?: number; dexterity?: number; level?: number };
  durability?: { current: number; maximum: number };
  defense?: number | { total: number };
  damage?: Partial<ItemDamageRange> & {
    one_handed?: ItemDamageRange;
    two_handed?: ItemDamageRange;
    missile?: ItemDamageRange;
  };
}
