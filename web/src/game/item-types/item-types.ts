// The market search form's Type list with the Base list of each type, in the form's order.
// Grouped types and bases carry their market filter as text, exactly as the market spells it.

import ITEM_TYPE_ROWS from "./item-types.json";

export interface ItemTypeBase {
  readonly label: string;
  readonly value: string;
}

export interface ItemTypeEntry {
  readonly typeLabel: string;
  readonly typeValue: string;
  readonly bases: readonly ItemTypeBase[];
}

/** Every type starts with this row. */
export const ANY_BASE = "Any";

type TypeRow = readonly [typeLabel: string, typeValue: string, bases: readonly (readonly [label: string, value: string])[]];

const TYPE_ROWS = ITEM_TYPE_ROWS as unknown as readonly TypeRow[];

export const itemTypes: readonly ItemTypeEntry[] = Object.freeze(
  TYPE_ROWS.map(([typeLabel, typeValue, bases]) =>
    Object.freeze({
      typeLabel,
      typeValue,
      bases: Object.freeze([Object.freeze({ label: ANY_BASE, value: ANY_BASE }), ...bases.map(([label, value]) => Object.freeze({ label, value }))]),
    }),
  ),
);
