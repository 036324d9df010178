import { describe, expect, it } from "vitest";
import { changesAgainst, wholeText } from "./call-changes";

const encoder = new TextEncoder();
const bytesOf = (text: string) => Array.from(encoder.encode(text));

/** What the host's window makes of changes against the base's bytes. */
function rebuild(base: Uint8Array, payload: string): number[] {
  const end = payload.indexOf("\n");
  const spans = JSON.parse(payload.slice(0, end)) as number[];
  const literals = encoder.encode(payload.slice(end + 1));
  const out: number[] = [];
  let literalAt = 0;
  for (let at = 0; at < spans.length; at += 2) {
    const [start = 0, length = 0] = spans.slice(at, at + 2);
    if (start === -1) {
      out.push(...literals.subarray(literalAt, literalAt + length));
      literalAt += length;
    } else {
      expect(start + length).toBeLessThanOrEqual(base.length);
      out.push(...base.subarray(start, start + length));
    }
  }
  expect(literalAt).toBe(literals.length);
  return out;
}

/** A ledger-like text in parts: records of a few hundred characters between separators. */
function records(texts: string[]): string[] {
  const parts = ['{"key":"k","expected":3,"document":{"items":['];
  texts.forEach((text, at) => parts.push(at > 0 ? "," : "", JSON.stringify({ note: text, pad: "x".repeat(200) })));
  parts.push("]}}");
  return parts;
}

describe("changesAgainst", () => {
  const names = Array.from({ length: 40 }, (_, at) => `record ${at} ${at % 3 === 0 ? "naïve 😀 €" : "plain"}`);
  const base = records(names);
  const baseText = wholeText("base", base);
  const baseBytes = encoder.encode(base.join(""));

  it.each([
    ["nothing changed", names],
    ["a record changed", names.map((name, at) => (at === 7 ? `${name} again ✓` : name))],
    ["records added at the end", [...names, "new one", "new two 😀"]],
    ["a record removed in the middle", names.filter((_, at) => at !== 20)],
    ["records in another order", [...names.slice(20), ...names.slice(0, 20)]],
  ])("rebuilds the same bytes when %s", (_, next) => {
    const [first = "", ...rest] = records(next);
    const parts = [first.replace('"expected":3', '"expected":4'), ...rest];
    const { changes, sent } = changesAgainst(baseText, "next", parts);
    expect(changes).toBeDefined();
    const text = parts.join("");
    expect(rebuild(baseBytes, changes!.payload)).toEqual(bytesOf(text));
    expect(changes!.payload.length).toBeLessThan(text.length / 4);
    expect(sent.lengths).toEqual(parts.map((part) => encoder.encode(part).length));
    expect((sent.starts.at(-1) ?? 0) + (sent.lengths.at(-1) ?? 0)).toBe(encoder.encode(text).length);
  });

  it("sends no changes when most of the text is new, and the new text is the next base", () => {
    const parts = records(names.map((name) => `${name} rewritten`));
    const { changes, sent } = changesAgainst(baseText, "next", parts);
    expect(changes).toBeUndefined();
    expect(sent.id).toBe("next");
    const again = changesAgainst(sent, "again", parts);
    expect(rebuild(encoder.encode(parts.join("")), again.changes!.payload)).toEqual(bytesOf(parts.join("")));
  });
});
