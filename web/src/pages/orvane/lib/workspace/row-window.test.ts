import { describe, expect, it } from "vitest";
import { coversWindow, OVERSCAN_PX, rowWindow, type WindowPart } from "./row-window";

const ROW = 50;
const shown = (parts: readonly WindowPart[]) => parts.map((part) => ("gap" in part ? `gap ${part.gap}` : `${part.start}-${part.end}`)).join(", ");
const window = (count: number, top: number, pinned: number[] = [], heightOf = () => ROW) =>
  shown(rowWindow({ count, heightOf, top, bottom: top + 700, pinned: [0, count - 1, ...pinned] }));

describe("rowWindow", () => {
  it.each<[string, string, string]>([
    ["nothing for an empty list", window(0, 0), ""],
    ["every row of a list that fits", window(30, 0), "0-30"],
    // The band 25,000 to 25,700 px, 800 px more on each side: rows 484 to 529.
    ["the rows near the viewport, the first and the last", window(1000, 25_000), `0-3, gap ${481 * ROW}, 484-530, gap ${467 * ROW}, 997-1000`],
    [
      "the focused row with its neighbours, away from the viewport",
      window(1000, 25_000, [200]),
      `0-3, gap ${195 * ROW}, 198-203, gap ${281 * ROW}, 484-530, gap ${467 * ROW}, 997-1000`,
    ],
    ["one run where a pinned row meets the viewport's rows", window(1000, 25_000, [531]), `0-3, gap ${481 * ROW}, 484-534, gap ${463 * ROW}, 997-1000`],
    ["every row of a list without heights, as a page without layout has", window(1000, 0, [], () => 0), "0-1000"],
    ["the last rows when the viewport is past the end", window(100, 90_000), `0-3, gap ${94 * ROW}, 97-100`],
  ])("renders %s", (_name, parts, expected) => {
    expect(parts).toBe(expected);
  });

  it("keeps the full height: rows and gaps add up to the list's", () => {
    const heightOf = (index: number) => 40 + (index % 7);
    const parts = rowWindow({ count: 5000, heightOf, top: 90_000, bottom: 90_800, pinned: [0, 4999, 1234] });
    let total = 0;
    for (const part of parts) {
      if ("gap" in part) total += part.gap;
      else for (let index = part.start; index < part.end; index += 1) total += heightOf(index);
    }
    expect(total).toBe(Array.from({ length: 5000 }, (_, index) => heightOf(index)).reduce((sum, height) => sum + height, 0));
  });
});

describe("coversWindow", () => {
  const rendered = rowWindow({ count: 1000, heightOf: () => ROW, top: 25_000, bottom: 25_700, pinned: [] });
  it.each([
    ["a small scroll within the rendered rows", 25_000 + OVERSCAN_PX / 4, true],
    ["a scroll past them", 25_000 + OVERSCAN_PX * 2, false],
  ])("answers for %s", (_name, top, covered) => {
    const needed = rowWindow({ count: 1000, heightOf: () => ROW, top, bottom: top + 700, pinned: [], overscan: OVERSCAN_PX / 2 });
    expect(coversWindow(rendered, needed)).toBe(covered);
  });
});
