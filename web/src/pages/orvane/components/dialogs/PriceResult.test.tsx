import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke, isInsideHost } from "@/host/host";
import { comparable, estimateWith, marketEvidence, shako } from "../../testing/corruption-fixtures";
import { shownText } from "../../testing/shown-text";
import { demoEstimate } from "../../testing/ledger-fixtures";
import type { Comparable, MarketEvidence, MarketValuation, PriceEstimate } from "../../lib/ledger/types";
import { PriceResult, type PriceResultProps } from "./PriceResult";
import { unavailable } from "../../testing/unavailable";

const insideHost = vi.mocked(isInsideHost);
const invokeHost = vi.mocked(invoke);

beforeEach(() => {
  insideHost.mockReturnValue(false);
  invokeHost.mockResolvedValue(null);
});
afterEach(() => vi.clearAllMocks());

const TEXT = {
  notice: "Saved result · This evidence stays on your computer. Opening it makes no market request.",
  noMatches: "The search completed and returned no listings. Refine the affixes and run another manual check if needed.",
  groups: "Compare variants",
  listings: "Saved listing evidence",
  notesOnly: "No numeric asking price",
  linkError: "The listing could not be opened in your browser.",
  corruption: "Corrupt or sell?",
  open: "Open listing on Zarn",
};

function valuation(selectedIds: string[]): MarketValuation {
  return {
    version: 2,
    method: "nearest",
    confidence: "medium",
    reasons: [],
    selectedIds,
    prices: [{ currency: "HR", count: selectedIds.length, low: 1, median: 1.5, high: 2 }],
    safeForCorruption: false,
  };
}

function checked(listings: Comparable[], overrides: Partial<MarketEvidence> = {}, estimate: Partial<PriceEstimate> = {}): PriceEstimate {
  return { ...estimateWith(marketEvidence(listings, overrides)), ...estimate };
}

function show(props: Partial<PriceResultProps> = {}) {
  const onClose = vi.fn();
  const view = render(<PriceResult name="Harlequin Crest" estimate={checked([comparable("a", 1)])} onClose={onClose} {...props} />);
  return { onClose, view, dialog: screen.getByRole("dialog", { name: "Price check: Harlequin Crest" }) };
}

/** The summary lines of the saved listings, top to bottom. */
const summaries = () => [...document.querySelectorAll(".ov-comparables > details > summary")].map((summary) => summary.textContent);

describe("PriceResult", () => {
  it("ends after its buttons for an estimate without market evidence", () => {
    const { dialog } = show({ estimate: demoEstimate(), onCreate: vi.fn(), onRefineSearch: vi.fn() });
    expect(dialog.className).toBe("orvane-app ov-price-dialog");
    expect(within(dialog).getByText(TEXT.notice)).toBeTruthy();
    expect(dialog.querySelector(".ov-evidence")).not.toBeNull();
    expect(within(dialog).getByRole("button", { name: "Refine search" })).toBeTruthy();
    expect(within(dialog).getByRole("button", { name: "Review listing" }).className).toBe("ov-primary");
    expect(within(dialog).queryByText(TEXT.groups)).toBeNull();
    expect(within(dialog).queryByText(TEXT.listings)).toBeNull();
    expect(dialog.querySelector(".ov-price-summary")).toBeNull();
  });

  it("shows its buttons only when given, and a disabled refine button calls nothing", () => {
    const onRefineSearch = vi.fn();
    const onCreate = vi.fn();
    const first = show();
    expect(within(first.dialog).queryByRole("button", { name: "Refine search" })).toBeNull();
    expect(within(first.dialog).queryByRole("button", { name: "Review listing" })).toBeNull();
    cleanup();

    const { view } = show({ onRefineSearch, onCreate, refineSearchDisabled: true });
    const refine = screen.getByRole("button", { name: "Refine search" }) as HTMLButtonElement;
    expect(unavailable(refine)).toBe(true);
    fireEvent.click(refine);
    expect(onRefineSearch).not.toHaveBeenCalled();
    view.rerender(<PriceResult name="Harlequin Crest" estimate={checked([])} onClose={vi.fn()} onRefineSearch={onRefineSearch} onCreate={onCreate} />);
    fireEvent.click(screen.getByRole("button", { name: "Refine search" }));
    fireEvent.click(screen.getByRole("button", { name: "Review listing" }));
    expect(onRefineSearch).toHaveBeenCalledTimes(1);
    expect(onCreate).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["an unpriced empty search", { status: "unpriced" }, { received: 0, total: 0 }, true],
    ["an unpriced search with received listings", { status: "unpriced" }, { received: 1, total: 1 }, false],
    ["an unpriced page of 0 from a larger total", { status: "unpriced" }, { received: 0, total: 4 }, false],
    ["a priced empty search", { status: "priced" }, { received: 0, total: 0 }, false],
  ] as const)("shows the no-matches notice for %s: %s", (_, estimate, counts, shown) => {
    show({ estimate: checked([], counts, estimate) });
    expect(screen.queryByText(TEXT.noMatches) !== null).toBe(shown);
  });

  it("counts the saved page and warns of a truncated one", () => {
    show({ estimate: checked([comparable("a", 1)], { valid: 12, matching: 3, received: 20, total: 1234, truncated: true }) });
    const counters = [...document.querySelectorAll(".ov-price-summary > div")].map((counter) => counter.textContent);
    expect(counters).toEqual(["12Broad item matches", "3Matching key rolls & variants", "20 / 1234Listings received / search total"]);
    expect(screen.getByText("This is a limited page, not the whole market. No additional pages were fetched.")).toBeTruthy();
  });

  it.each([
    [["item_fastercastrate", "maxhp"], ["+10% Faster Cast Rate", "+30 to Life"], true],
    [[], [], false],
  ])("lists the saved affix search %j", (keys, labels, withKeys) => {
    show({ estimate: checked([comparable("a", 1)], { affixSearch: { version: 1, keys, labels } }) });
    const section = screen.getByRole("region", { name: "Affixes required by this saved search" });
    expect([...section.querySelectorAll("li")].map((entry) => entry.textContent)).toEqual(labels);
    expect(within(section).queryByText(/were required to be present/) !== null).toBe(withKeys);
    expect(within(section).queryByText("No affixes selected: search this exact base and quality only.") !== null).toBe(!withKeys);
  });

  it("shows each variant group with its ranges, or a note when it has none", () => {
    const groups: MarketEvidence["groups"] = [
      { key: "k1", label: "Yours", count: 3, matching: true, prices: [{ currency: "WSS", count: 2, low: 1200, median: 1500.5, high: 2000 }] },
      { key: "k2", label: "Socketed", count: 1, matching: false, prices: [] },
    ];
    show({ estimate: checked([comparable("a", 1)], { groups }) });
    const [yours, other] = [...document.querySelectorAll(".ov-market-groups > section")] as HTMLElement[];
    expect(yours!.className).toBe("ov-matching");
    expect(yours!.querySelector("strong")!.textContent).toBe("Matches your key rolls · 3");
    expect(yours!.querySelector(".ov-price")!.textContent).toBe(`${(1200).toLocaleString()}–${(2000).toLocaleString()} WSS`);
    expect(within(yours!).getByText("Median 1500.5 WSS · 2 priced listings")).toBeTruthy();
    expect(other!.className).toBe("");
    expect(other!.querySelector("strong")!.textContent).toBe("Different variant · 1");
    expect(within(other!).getByText(TEXT.notesOnly)).toBeTruthy();
  });

  it("orders, marks and badges the listings by the valuation's selection", () => {
    const listings = [
      comparable("a", 1, { matches: false, differences: ["Sockets", "Ethereal"] }),
      comparable("b", 2, { comparison: undefined }),
      comparable("c", 3, { priceText: "" }),
      comparable("d", undefined, { comparison: { eligible: false, distance: 1, tier: 1, differences: [], warnings: [] } }),
    ];
    show({ estimate: checked(listings, { valuation: valuation(["c", "a"]) }) });
    expect(summaries()).toEqual([
      "● 3 HRUsed for estimate Matches your key rolls",
      "1 HR 1 HRUsed for estimate Sockets · Ethereal",
      "● 2 HR 2 HRContext only Matches your key rolls",
      `● ${TEXT.notesOnly}Excluded from estimate Matches your key rolls`,
    ]);
    const details = [...document.querySelectorAll(".ov-comparables > details")];
    expect(details.map((entry) => entry.className)).toEqual(["ov-selected-comparable", "ov-selected-comparable", "", ""]);
    expect(details.map((entry) => entry.querySelector(".ov-badge")!.className)).toEqual(["ov-badge success", "ov-badge success", "ov-badge", "ov-badge"]);
  });

  it("keeps saved order and shows no badge without a valuation, and tells repeated ids apart", () => {
    show({ estimate: checked([comparable("b", 2), comparable("a", 1), comparable("b", 5, { priceText: "" })]) });
    expect(summaries()).toEqual(["● 2 HR 2 HR Matches your key rolls", "● 1 HR 1 HR Matches your key rolls", "● 5 HR Matches your key rolls"]);
    expect(document.querySelector(".ov-comparables .ov-badge")).toBeNull();
  });

  it("shows a listing's comparison, warnings and modifiers in its body", () => {
    const listing = comparable("a", 1, {
      name: "Harlequin Crest",
      modifiers: [{ name: "item_allskills", values: [2], label: "+2 to All Skills" }],
      comparison: {
        eligible: true,
        distance: 1,
        tier: 1,
        differences: [
          { key: "maxhp", label: "Life", own: "80", other: "98", impact: "minor" },
          { key: "sockets", label: "Sockets", own: "0", other: "2", impact: "major" },
          { key: "odd", label: "Odd", own: "?", other: "!", impact: "unknown" },
        ],
        warnings: ["Ladder state unknown"],
      },
    });
    show({ estimate: checked([listing]) });
    const body = document.querySelector(".ov-comparables > details") as HTMLElement;
    expect(within(body).getByText(shownText(`${new Date(1000).toLocaleString()} · Harlequin Crest`))).toBeTruthy();
    const table = within(body).getByRole("table", { name: "Differences from your item" });
    const rows = within(table)
      .getAllByRole("row")
      .map((row) => [...row.children].map((cell) => cell.textContent));
    expect(rows).toEqual([
      ["Affix / property", "Your item", "Listed item", "Comparison impact"],
      ["Life", "80", "98", "Minor"],
      ["Sockets", "0", "2", "Major"],
      ["Odd", "?", "!", "Unknown"],
    ]);
    expect([...table.querySelectorAll("td .ov-badge")].map((badge) => badge.className)).toEqual(["ov-badge", "ov-badge review", "ov-badge review"]);
    expect(table.closest(".ov-comparison-scroll")).not.toBeNull();
    expect(within(body).getByText("Ladder state unknown").className).toBe("ov-comparison-warning");
    expect(within(body).getByText("+2 to All Skills")).toBeTruthy();
  });

  it("composes each roll's line from its own value and range kind", () => {
    const rolls: MarketEvidence["rolls"] = [
      {
        key: "plain",
        label: "Life",
        ownValue: 80,
        min: 60,
        max: 100,
        values: [{ value: 98, count: 2, prices: [{ currency: "HR", count: 2, low: 1.5, median: 2, high: 2.5 }] }],
      },
      { key: "combined", label: "Defense", ownValue: 120, rangeKind: "combined", min: 100, max: 150, rangeNote: "Two lines add up", values: [] },
      { key: "unverified", label: "Skills", ownValue: null, rangeKind: "unverified", min: 1, max: 3, values: [] },
    ];
    show({ estimate: checked([comparable("a", 1)], { rolls }) });
    const breakdown = screen.getByText("Explore variable rolls").closest("details")!;
    expect(breakdown.className).toBe("ov-roll-breakdown");
    expect(breakdown.open).toBe(false);
    const lines = [...breakdown.querySelectorAll("section > small")].map((line) => line.textContent);
    expect(lines).toEqual(["Your roll: 80 · [60–100]", "Your roll: 120 · [100–150] · Combined range", "Your roll: — · Combined range unverified"]);
    expect(within(breakdown).getByText("Two lines add up")).toBeTruthy();
    expect(breakdown.querySelector(".ov-roll-values > div")!.textContent).toBe("982 listings1.5–2.5 HR");
  });

  it("has no roll disclosure without roll rows", () => {
    show();
    expect(screen.queryByText("Explore variable rolls")).toBeNull();
  });

  it("shows the corruption panel only with both item and season, and starts it afresh for a newer check", () => {
    const estimate = checked([comparable("a", 10, { currency: "WSS" })], {}, { currency: "WSS" });
    const { view } = show({ estimate, item: shako() });
    expect(screen.queryByRole("region", { name: TEXT.corruption })).toBeNull();
    view.rerender(<PriceResult name="x" estimate={estimate} onClose={vi.fn()} seasonId="14" />);
    expect(screen.queryByRole("region", { name: TEXT.corruption })).toBeNull();

    view.rerender(<PriceResult name="x" estimate={estimate} onClose={vi.fn()} item={shako()} seasonId="14" />);
    const panel = screen.getByRole("region", { name: TEXT.corruption });
    view.rerender(<PriceResult name="x" estimate={{ ...estimate }} onClose={vi.fn()} item={shako()} seasonId="14" />);
    expect(screen.getByRole("region", { name: TEXT.corruption })).toBe(panel);
    view.rerender(<PriceResult name="x" estimate={{ ...estimate, fetchedAt: estimate.fetchedAt + 1 }} onClose={vi.fn()} item={shako()} seasonId="14" />);
    expect(screen.getByRole("region", { name: TEXT.corruption })).not.toBe(panel);
  });

  it.each([
    ["the site", "https://zarn.example/market/listing/a", true],
    ["a sub-domain", "https://www.zarn.example/market/listing/a", true],
    ["plain http", "http://zarn.example/market/listing/a", false],
    ["another domain", "https://zarn.example.evil.test/market/listing/a", false],
    ["a look-alike domain", "https://notzarn.example/market/listing/a", false],
    ["a script address", "javascript:alert(1)", false],
  ])("links a saved address on %s only when it is https on the site", (_, url, linked) => {
    show({ estimate: checked([comparable("a", 1, { url })]) });
    const link = screen.queryByRole("link", { name: TEXT.open });
    expect(link !== null).toBe(linked);
    if (link) expect(link.getAttribute("href")).toBe(url);
    else expect(screen.getByText(url).closest("a")).toBeNull();
  });

  it("opens a listing in a new tab outside the host without calling the host", () => {
    show();
    const link = screen.getByRole("link", { name: TEXT.open });
    expect(link.getAttribute("target")).toBe("_blank");
    expect(link.getAttribute("rel")).toBe("noopener noreferrer");
    fireEvent.click(link);
    expect(invokeHost).not.toHaveBeenCalled();
  });

  it("shows one link error below the listings once an opening inside the host failed, and keeps it", async () => {
    insideHost.mockReturnValue(true);
    invokeHost.mockRejectedValue("refused");
    show({ estimate: checked([comparable("a", 1), comparable("b", 2)]) });
    const [first, second] = screen.getAllByRole("link", { name: TEXT.open });
    await act(async () => void fireEvent.click(first!));
    await act(async () => void fireEvent.click(second!));
    expect(invokeHost).toHaveBeenCalledWith("orvane_open_auth", { url: "https://zarn.example/market/listing/a" });
    const errors = screen.getAllByRole("alert");
    expect(errors.map((error) => error.textContent)).toEqual([TEXT.linkError]);
    expect(errors[0]!.previousElementSibling!.className).toBe("ov-comparables");

    invokeHost.mockResolvedValue(null);
    await act(async () => void fireEvent.click(first!));
    expect(screen.getByRole("alert").textContent).toBe(TEXT.linkError);
  });

  it("calls onClose from the close button", () => {
    const { onClose } = show();
    fireEvent.click(screen.getByRole("button", { name: "Close preview" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
