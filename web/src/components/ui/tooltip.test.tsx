import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { Tip } from "./tooltip";

const OPEN_DELAY = 700;
const SKIP_DELAY = 300;

beforeAll(() => {
  // jsdom has no layout observers; the floating-position helper only needs them to exist.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const FAR_AWAY = { clientX: 5000, clientY: 5000, pointerType: "mouse" };

/** A mouse pointer moving onto and off triggers, as the hint primitive sees it. */
const pointer = {
  hover: (element: Element) => fireEvent.pointerMove(element, { pointerType: "mouse" }),
  unhover: (element: Element) => {
    fireEvent.pointerLeave(element, { clientX: 0, clientY: 0, pointerType: "mouse" });
    fireEvent.pointerMove(document.body, FAR_AWAY);
  },
  click: (element: Element) => {
    fireEvent.pointerDown(element, { pointerType: "mouse" });
    fireEvent.click(element);
  },
};
const wait = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const hint = () => screen.queryByRole("tooltip");

describe("Tip", () => {
  it("opens after its delay, in a layer of the body outside the page root", async () => {
    const { container } = render(
      <Tip label="Median 12 HR" className="ov-value-tooltip">
        <button type="button">point</button>
      </Tip>,
    );
    pointer.hover(screen.getByText("point"));
    await wait(OPEN_DELAY - 1);
    expect(hint()).toBeNull();
    await wait(1);
    expect(hint()?.textContent).toBe("Median 12 HR");
    const layer = document.querySelector(".ov-value-tooltip")!;
    expect(layer.textContent).toContain("Median 12 HR");
    expect(container.contains(layer)).toBe(false);
    expect(document.body.contains(layer)).toBe(true);
    expect(screen.getByText("point").getAttribute("aria-describedby")).toBe(hint()!.id);
  });

  it("reopens at once within its skip delay, but another hint waits for its own delay", async () => {
    render(
      <>
        <Tip label="first">
          <button type="button">one</button>
        </Tip>
        <Tip label="second">
          <button type="button">two</button>
        </Tip>
      </>,
    );
    pointer.hover(screen.getByText("one"));
    await wait(OPEN_DELAY);
    expect(hint()?.textContent).toBe("first");
    pointer.unhover(screen.getByText("one"));
    expect(hint()).toBeNull();
    await wait(SKIP_DELAY - 100);
    pointer.hover(screen.getByText("one"));
    expect(hint()?.textContent).toBe("first");

    pointer.unhover(screen.getByText("one"));
    pointer.hover(screen.getByText("two"));
    expect(hint()).toBeNull();
    await wait(OPEN_DELAY);
    expect(hint()?.textContent).toBe("second");
  });

  it("closes when the trigger is clicked and still runs the trigger's action", async () => {
    const onClick = vi.fn();
    render(
      <Tip label="hint">
        <button type="button" onClick={onClick}>
          point
        </button>
      </Tip>,
    );
    pointer.hover(screen.getByText("point"));
    await wait(OPEN_DELAY);
    expect(hint()).not.toBeNull();
    pointer.click(screen.getByText("point"));
    expect(onClick).toHaveBeenCalledOnce();
    expect(hint()).toBeNull();
  });

  it("shows the label 0", async () => {
    render(
      <Tip label={0}>
        <button type="button">point</button>
      </Tip>,
    );
    fireEvent.focus(screen.getByText("point"));
    await wait(0);
    expect(hint()?.textContent).toBe("0");
  });

  it.each([[""], [false], [null], [undefined]])("with the label %j shows the trigger alone", async (label) => {
    render(
      <Tip label={label}>
        <button type="button">point</button>
      </Tip>,
    );
    pointer.hover(screen.getByText("point"));
    fireEvent.focus(screen.getByText("point"));
    await wait(OPEN_DELAY * 2);
    expect(hint()).toBeNull();
    expect(screen.getByText("point").tagName).toBe("BUTTON");
  });
});
