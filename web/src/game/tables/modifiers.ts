// The game's stat table: one record per stat id, with the stat's unique name.
// A stat's positive display text is carried where the page has it.

import { lazyMap } from "../../lib/lazy";
import STAT_NAMES from "./stat-names.json";

interface ModifierLabel {
  readonly positive?: string;
}

export interface Modifier {
  readonly id: number;
  readonly kind: "item.modifier";
  readonly key: number;
  readonly name: string;
  readonly description: { readonly label: ModifierLabel };
}

/** Positive display texts by stat id. */
const POSITIVE_LABELS: ReadonlyMap<number, string> = new Map([
  [0, "to Strength"],
  [17, "Enhanced Maximum Damage"],
  [105, "Faster Cast Rate"],
  [123, "to Attack Rating against Demons"],
  [195, "%d%% Chance to cast level %d %s on attack"],
  [360, "Corrupted"],
]);

export const modifiers: readonly Modifier[] = Object.freeze(
  STAT_NAMES.map((name, id) => {
    const positive = POSITIVE_LABELS.get(id);
    const label: ModifierLabel = positive === undefined ? {} : { positive };
    return Object.freeze({ id, kind: "item.modifier" as const, key: id, name, description: Object.freeze({ label }) });
  }),
);

/** The stat record of a stat name; market-only names and inherited object keys find nothing. */
export const modifierByName: ReadonlyMap<string, Modifier> = lazyMap(() => new Map(modifiers.map((record) => [record.name, record])));
