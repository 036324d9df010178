// Text limits at their boundary, in astral characters and in ASCII: every length of the page's records
// counts UTF-16 code units, so a limit holds alike whether a character takes one unit or two.
import { expect, it } from "vitest";

/** Two UTF-16 code units, one code point. */
export const ASTRAL = "\u{1F525}";

/** A text of exactly `units` code units: astral characters, then one "a" when the count is odd. */
export function sized(units: number, astral: boolean): string {
  return astral ? ASTRAL.repeat(Math.floor(units / 2)) + "a".repeat(units % 2) : "a".repeat(units);
}

/** True when `run` returns, false when it throws. */
export function passes(run: () => unknown): boolean {
  try {
    run();
    return true;
  } catch {
    return false;
  }
}

type Accepts = (text: string) => boolean | Promise<boolean>;

/** The family of records and the field a limit bounds, the limit, its check of a text, and the start every text needs. */
export type TextLimit = [family: string, field: string, limit: number, accepts: Accepts, prefix?: string];

/** One case per limit and kind of text: a text of the limit passes, one unit more fails. */
export function itKeepsTextLimits(limits: readonly TextLimit[]): void {
  const cases = limits.flatMap(([family, field, limit, accepts, prefix = ""]) =>
    (["astral", "ASCII"] as const).map((kind) => [family, field, limit, kind, accepts, prefix] as const),
  );
  it.each(cases)("%s %s: %i units pass and one more fails, in %s", async (_family, _field, limit, kind, accepts, prefix) => {
    const text = (units: number) => prefix + sized(units - prefix.length, kind === "astral");
    expect(text(limit)).toHaveLength(limit);
    expect(await accepts(text(limit))).toBe(true);
    expect(await accepts(text(limit + 1))).toBe(false);
  });
}
