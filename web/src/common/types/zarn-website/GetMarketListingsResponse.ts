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
