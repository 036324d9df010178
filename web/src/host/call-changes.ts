/**
 * A text in parts as its changes against a base text in parts (the one `kept-base.ts` holds): a
 * ledger save whose transaction changed a few records then crosses as those records and the spans
 * of the base to copy, instead of the whole ledger. The parts of a text are compared as the strings
 * they are; a ledger's records keep their written texts from save to save, so an unchanged record is
 * the same string again and is found at once.
 */
import { utf8Length } from "../lib/utf8-length";
/** Changes are sent only while their literals stay under this share of the whole text; otherwise the text goes whole. */
const MAX_LITERAL_SHARE = 0.5;
/** Parts shorter than this (separators, names) are matched only where they follow the part before them in the base. */
const MIN_LOOKED_UP_LENGTH = 32;
/** Marks a literal span in the changes' list. */
const LITERAL = -1;

/** The text of a call's arguments as its parts, with the UTF-8 length and offset of each. */
export interface SentText {
  readonly id: string;
  readonly parts: readonly string[];
  readonly lengths: readonly number[];
  readonly starts: readonly number[];
  /** The first index of each part long enough to look up; made when a later call first needs it. */
  index?: Map<string, number>;
}

function sentText(id: string, parts: readonly string[], lengths: number[]): SentText {
  const starts: number[] = [];
  let at = 0;
  for (const length of lengths) {
    starts.push(at);
    at += length;
  }
  return { id, parts, lengths, starts };
}

/** The text of parts, sent whole under id. */
export function wholeText(id: string, parts: readonly string[]): SentText {
  return sentText(id, parts, parts.map(utf8Length));
}

function partIndex(base: SentText): Map<string, number> {
  if (base.index) return base.index;
  const index = new Map<string, number>();
  base.parts.forEach((part, at) => {
    if (part.length >= MIN_LOOKED_UP_LENGTH && !index.has(part)) index.set(part, at);
  });
  return (base.index = index);
}

export interface CallChanges {
  /** What the call sends: the JSON text of the spans' list, a line feed, the literals. */
  readonly payload: string;
  /** The call's own text in parts, a base for the changes of a later text. */
  readonly sent: SentText;
}

/**
 * The text of parts, sent under id, as its changes against base; none when they would carry more
 * than about half of the text anyway.
 */
export function changesAgainst(base: SentText, id: string, parts: readonly string[]): { changes?: CallChanges; sent: SentText } {
  const index = partIndex(base);
  const lengths: number[] = [];
  const spans: number[] = [];
  const literals: string[] = [];
  // The span being written: where it starts in the base (LITERAL for literals) and its length.
  let spanStart = LITERAL;
  let spanLength = 0;
  const extend = (start: number, length: number) => {
    const follows = start === LITERAL ? spanStart === LITERAL : spanStart !== LITERAL && spanStart + spanLength === start;
    if (follows) spanLength += length;
    else {
      if (spanLength > 0) spans.push(spanStart, spanLength);
      [spanStart, spanLength] = [start, length];
    }
  };
  let literalBytes = 0;
  let totalBytes = 0;
  let next = -1;
  for (const part of parts) {
    let found = next >= 0 && base.parts[next] === part ? next : -1;
    if (found < 0 && part.length >= MIN_LOOKED_UP_LENGTH) found = index.get(part) ?? -1;
    const start = found >= 0 ? (base.starts[found] ?? LITERAL) : LITERAL;
    const length = found >= 0 ? (base.lengths[found] ?? 0) : utf8Length(part);
    extend(start, length);
    if (start === LITERAL) {
      literals.push(part);
      literalBytes += length;
    }
    lengths.push(length);
    totalBytes += length;
    next = found >= 0 ? found + 1 : -1;
  }
  if (spanLength > 0) spans.push(spanStart, spanLength);
  const sent = sentText(id, parts, lengths);
  if (literalBytes > totalBytes * MAX_LITERAL_SHARE) return { sent };
  return { changes: { payload: `${JSON.stringify(spans)}\n${literals.join("")}`, sent }, sent };
}
