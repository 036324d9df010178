import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { asks } from "../../testing/price-fixtures";
import { PriceValueScale } from "./PriceValueScale";

const chart = () => screen.queryByRole("group", { name: "Selected asking prices" });
const points = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>(".ov-value-point")];

describe("PriceValueScale", () => {
  it("plots one WSS ask at the middle of a linear scale, with the median heading", () => {
    const { container } = render(<PriceValueScale estimate={asks([{ id: "a", amount: 10, currency: "WSS" }])} />);
    expect(container.querySelector(".ov-value-heading > div")!.textContent).toBe("Closest-listing reference10 WSSSelected asks: 1");
    const [point] = points(container);
    expect(point!.style.left).toBe("50%");
    expect(point!.style.top).toBe("26px");
    expect(container.querySelector<HTMLElement>(".ov-value-reference-marker")!.style.left).toBe("50%");
    expect(screen.getByText("Linear scale")).toBeTruthy();
    expect(container.querySelector(".ov-value-rate")).toBeNull();
  });

  it("opens a single HR group in HR and converts at 100 after switching to WSS", () => {
    const { container } = render(
      <PriceValueScale
        estimate={asks([
          { id: "a", amount: 2, currency: "HR" },
          { id: "b", amount: 4, currency: "HR" },
        ])}
      />,
    );
    const select = screen.getByLabelText<HTMLSelectElement>(/Display currency/);
    expect(select.value).toBe("HR");
    expect(container.querySelector(".ov-value-rate")).toBeNull();
    fireEvent.change(select, { target: { value: "WSS" } });
    expect(container.querySelector(".ov-value-rate summary")!.textContent).toBe("Assumed display rate: 1 HR = 100 WSS");
    expect(points(container).map((point) => point.getAttribute("aria-label"))).toEqual([
      "Listing ask: 2 HR · ≈ 200 WSS · Base: uap → uap",
      "Listing ask: 4 HR · ≈ 400 WSS · Base: uap → uap",
    ]);
  });

  it("shows the invalid-rate warning and no chart for an empty rate, keeping the evidence", () => {
    const { container } = render(<PriceValueScale estimate={asks([{ id: "a", amount: 10, currency: "WSS" }])} askingPrice={{ amount: 1, currency: "HR" }} />);
    expect(chart()).not.toBeNull();
    expect(container.querySelector(".ov-value-ask-marker")!.getAttribute("style")).toContain("left: 100%");
    fireEvent.change(screen.getByLabelText("WSS per HR"), { target: { value: "" } });
    expect(screen.getByRole("alert").textContent).toBe("Enter a positive WSS-per-HR rate.");
    expect(chart()).toBeNull();
    expect(container.querySelector(".ov-value-heading p")).toBeNull();
    expect(container.querySelector(".ov-value-rate summary")!.textContent).toBe("Assumed display rate: 1 HR = — WSS");
    expect(container.querySelector(".ov-value-evidence")).not.toBeNull();
  });

  it("toggles the active point and drops it when it vanishes", () => {
    const { container } = render(
      <PriceValueScale
        estimate={asks([
          { id: "a", amount: 10, currency: "WSS" },
          { id: "b", amount: 1, currency: "HR" },
        ])}
      />,
    );
    const [first] = points(container);
    fireEvent.click(first!);
    expect(screen.getByRole("status").textContent).toBe("Listing ask: 10 WSS · Base: uap → uap");
    expect(first!.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(first!);
    expect(screen.queryByRole("status")).toBeNull();
    fireEvent.click(first!);
    fireEvent.change(screen.getByLabelText("WSS per HR"), { target: { value: "0" } });
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each<[string, Parameters<typeof asks>, string]>([
    [
      "missing rows",
      [[{ id: "a", amount: 10, currency: "WSS" }], { WSS: 2 }],
      "Individual prices are missing from this saved check; no chart is inferred from the summaries.",
    ],
    ["no selected asks", [[]], "No eligible price reference in this saved check."],
  ])("explains %s instead of drawing", (_name, args, text) => {
    const { container } = render(<PriceValueScale estimate={asks(...args)} />);
    expect(container.querySelector(".ov-value-empty")!.textContent).toBe(text);
    expect(chart()).toBeNull();
  });

  it("warns about separated currency clusters", () => {
    render(
      <PriceValueScale
        estimate={asks([
          { id: "h1", amount: 1, currency: "HR" },
          { id: "h2", amount: 2, currency: "HR" },
          { id: "w1", amount: 500, currency: "WSS" },
          { id: "w2", amount: 600, currency: "WSS" },
        ])}
      />,
    );
    expect(screen.getByText("Currency groups disagree. Treat this reference cautiously.")).toBeTruthy();
    expect(screen.getByText("These are different listings, not equivalent prices for your item.")).toBeTruthy();
  });
});
