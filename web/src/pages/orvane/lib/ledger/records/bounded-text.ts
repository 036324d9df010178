import { z } from "zod";

type LengthBound = { code: "too_small"; minimum: number } | { code: "too_big"; maximum: number };

/** Measures only values that have a length, as zod's own length checks do, so a wrongly typed value is refused alike. */
function hasLength(payload: z.core.ParsePayload): boolean {
  const { value } = payload;
  return value !== null && value !== undefined && (value as { length?: unknown }).length !== undefined;
}

/**
 * One bound on the string's own `length`, which counts UTF-16 code units. Zod's length checks count
 * code points instead; this check raises the same issue as theirs, so a refusal reads the same.
 */
function unitBound(bound: LengthBound): z.core.$ZodCheck<string> {
  const check = new z.core.$ZodCheck({ check: "custom", when: hasLength });
  check._zod.check = (payload) => {
    const input = payload.value as string;
    const units = input.length;
    if (bound.code === "too_small" ? units >= bound.minimum : units <= bound.maximum) return;
    payload.issues.push({
      origin: z.core.util.getLengthableOrigin(input),
      ...bound,
      inclusive: true,
      input,
      inst: check,
      continue: true,
    });
  };
  return check;
}

/** A string of `min` to `max` characters, counted in UTF-16 code units as every length of the page's records is. */
export function boundedText(min: number, max: number) {
  const text = z.string();
  const upper = unitBound({ code: "too_big", maximum: max });
  // No length is below 0, so a text that may be empty carries only its maximum.
  return min > 0 ? text.check(unitBound({ code: "too_small", minimum: min }), upper) : text.check(upper);
}

/**
 * The first `max` code units of a text, one fewer where the cut would split a surrogate pair: a lone
 * half is no text the ledger can store.
 */
export function cutText(text: string, max: number): string {
  const cut = text.slice(0, max);
  const last = cut.charCodeAt(cut.length - 1);
  const splitsPair = cut.length < text.length && last >= 0xd800 && last <= 0xdbff;
  return splitsPair ? cut.slice(0, -1) : cut;
}
