import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useRowWindow } from "./use-row-window";

function List({ keys }: { keys: readonly string[] }) {
  const { parts, list } = useRowWindow<HTMLUListElement>(keys);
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
});
