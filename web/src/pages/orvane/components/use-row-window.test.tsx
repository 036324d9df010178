import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { keptRows, type KeptRows, useRowWindow } from "./use-row-window";

/** A row's height in the tests that measure rows at one height, well above the first guess. */
const ROW_HEIGHT_PX = 200;

function List({ keys, kept, rendered }: { keys: readonly string[]; kept?: KeptRows; rendered?: (rows: number) => void }) {
  const { parts, list } = useRowWindow<HTMLUListElement>(keys, kept);
  rendered?.(parts.reduce((rows, part) => rows + ("gap" in part ? 0 : part.end - part.start), 0));
  return (
    <ul ref={list}>
      {parts.flatMap((part) =>
        "gap" in part
          ? [<li key={`gap-${part.from}`} style={{ height: part.gap }} />]
          : keys.slice(part.start, part.end).map((key) => <li key={key}>{key}</li>),
      )}
    </ul>
  );
}

describe("the row window", () => {
  it("keeps rendering when every measurement finds the rows at other heights", () => {
    // Rows whose heights change at every look, as when the viewport keeps moving over them.
    let look = 0;
    const measure = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => {
      look += 1;
      const height = 40 + (look % 7) * 13;
      return { top: 0, bottom: height, left: 0, right: 100, width: 100, height, x: 0, y: 0, toJSON: () => ({}) } as DOMRect;
    });
    const frames = vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 1);
    try {
      const keys = Array.from({ length: 500 }, (_, index) => `item-${index}`);
      const { container } = render(<List keys={keys} />);
      expect(container.querySelectorAll("li").length).toBeGreaterThan(0);
      expect(frames).toHaveBeenCalled();
    } finally {
      measure.mockRestore();
      frames.mockRestore();
    }
  });

  it("renders a list shown again at the heights its rows were measured at, from its first render", () => {
    const measure = vi
      .spyOn(HTMLElement.prototype, "getBoundingClientRect")
      .mockImplementation(
        () => ({ top: 0, bottom: ROW_HEIGHT_PX, left: 0, right: 100, width: 100, height: ROW_HEIGHT_PX, x: 0, y: 0, toJSON: () => ({}) }) as DOMRect,
      );
    try {
      const keys = Array.from({ length: 500 }, (_, index) => `item-${index}`);
      const kept = keptRows();
      const first = render(<List keys={keys} kept={kept} />);
      const settled = first.container.querySelectorAll("li:not([style])").length;
      first.unmount();

      const renders: number[] = [];
      render(<List keys={keys} kept={kept} rendered={(rows) => renders.push(rows)} />);
      expect(renders[0]).toBe(settled);
    } finally {
      measure.mockRestore();
    }
  });
});
