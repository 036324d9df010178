import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke, isInsideHost } from "@/host/host";
import { summarizeCorruptionMarket } from "../../lib/corruption/corruption-market";
import { CORRUPTION_RULES } from "../../lib/corruption/corruption-model";
import { estimateWith, marketEvidence, shako, shakoCorrupted, shakoListing, shakoSocketed } from "../../testing/corruption-fixtures";
import type { InventoryItem, MarketValuation, PriceEstimate } from "../../lib/ledger/types";
import { CorruptionAnalysis } from "./CorruptionAnalysis";

vi.mock("../../lib/corruption/corruption-market", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../lib/corruption/corruption-market")>();
  return { ...actual, summarizeCorruptionMarket: vi.fn(actual.summarizeCorruptionMarket) };
});

const NOW = Date.UTC(2026, 11, 16, 2, 0);
const CHECKED = NOW - 3_600_000;
const WSS = { currency: "WSS" as const };
const INCOMPLETE = "Enter the missing outcome values and cost, using nonnegative numbers, to calculate the scenario.";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"], now: NOW });
  vi.mocked(isInsideHost).mockReturnValue(false);
  vi.mocked(invoke).mockResolvedValue(null);
});
afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

/** A WSS check of the Shako: three clean asks, three modifier and one socket survivor, one HR ask and one other base. */
function checked(overrides: Partial<PriceEstimate> = {}): PriceEstimate {
  const listings = [
    shakoListing("c1", 10, WSS),
    shakoListing("c2", 11, WSS),
    shakoListing("c3", 12, WSS),
    shakoCorrupted("m1", 20, ["item_fastercastrate"], WSS),
    shakoCorrupted("m2", 22, ["item_fastercastrate"], WSS),
    shakoCorrupted("m3", 1234.56789, ["item_fastercastrate"], WSS),
    shakoSocketed("s1", 30, 2, WSS),
    shakoListing("h1", 1234.56789),
    shakoListing("x1", 5, { ...WSS, baseCode: "xap", variant: { baseCode: "xap" } }),
  ];
  return { ...estimateWith(marketEvidence(listings), CHECKED), currency: "WSS", low: 10, ...overrides };
}

function show(estimate: PriceEstimate = checked(), item: InventoryItem = shako(), seasonId = "14") {
  const view = render(<CorruptionAnalysis item={item} estimate={estimate} seasonId={seasonId} />);
  return { ...view, panel: screen.getByRole("region", { name: "Corrupt or sell?" }) };
}

const toggle = (name: string) => screen.getByRole("button", { name });
const open = (name: string) => {
  fireEvent.click(toggle(name));
  return document.getElementById(toggle(name).getAttribute("aria-controls")!)!;
};
const texts = (scope: Element, selector: string) => [...scope.querySelectorAll(selector)].map((node) => node.textContent);
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, text: string) => fireEvent.change(field(label), { target: { value: text } });
const result = () => document.querySelector(".ov-corruption-result")!;

describe("CorruptionAnalysis for a refused item", () => {
  it.each([
    ["season 13", shako(), "13", "This model covers Season 14 only."],
    ["a corrupted item", shako({ attributes: { corrupted: true }, raw: { corrupted: true } }), "14", "This item is already corrupted."],
    ["an item without raw data", { ...shako(), raw: {} }, "14", "The saved item data does not establish its corruption or socket state."],
  ])("shows for %s only the title, the exclusion and the source link", (_case, item, season, exclusion) => {
    const { panel } = show(checked(), item, season);
    expect(panel.className).toBe("ov-corruption-analysis");
    expect(texts(panel, ":scope > *")).toEqual(["Corrupt or sell?", exclusion, "Published Season 14 corruption rules"]);
    expect(within(panel).getByRole("heading", { level: 3 }).textContent).toBe("Corrupt or sell?");
    expect(within(panel).queryAllByRole("button")).toEqual([]);
  });
});

describe("CorruptionAnalysis market medians", () => {
  it("shows per currency, WSS first, the corrupted survivor median and the clean median", () => {
    const { panel } = show();
    expect(panel.querySelector(".ov-corruption-targets")).not.toBeNull();
    const sections = within(panel.querySelector(".ov-corruption-market") as HTMLElement).getAllByRole("region");
    expect(sections.map((section) => section.getAttribute("aria-label"))).toEqual(["WSS asking prices", "HR asking prices"]);
    const [wss, hr] = sections;
    expect(within(wss!).getByRole("heading", { level: 4 }).textContent).toBe("Corrupted survivor median");
    expect(wss!.querySelector("strong.ov-corruption-median")?.textContent).toBe("26 WSS");
    expect(texts(wss!, "p.ov-corruption-statistics")).toEqual(["Listings: 4 · Low confidence"]);
    expect(texts(wss!, ".ov-corruption-clean p")).toEqual(["Clean median: 11 WSS"]);
    expect(hr!.querySelector(".ov-corruption-median")).toBeNull();
    expect(texts(hr!, ":scope > p")).toEqual(["No compatible corrupted asking prices in this saved market check."]);
    expect(texts(hr!, ".ov-corruption-clean p")).toEqual(["Clean median: 1,234.5679 HR"]);
  });

  it("without market evidence shows the targets, both disclosures and the link but no market section", () => {
    const { panel } = show(checked({ market: undefined }));
    expect(panel.querySelector(".ov-corruption-market")).toBeNull();
    expect(within(panel).getByText("No compatible outcome-specific asking prices in this saved check.")).toBeTruthy();
    expect(
      within(panel)
        .getAllByRole("button")
        .map((button) => button.textContent),
    ).toEqual(["Evidence and outcome breakdown", "Advanced: scenario calculator"]);
    expect(within(panel).getByRole("link").textContent).toBe("Published Season 14 corruption rules");
    expect(open("Evidence and outcome breakdown").querySelector(".ov-corruption-currency-evidence")).toBeNull();
  });

  it("writes no clean median for a currency without clean asks", () => {
    const { panel } = show(checked({ market: marketEvidence([shakoSocketed("s1", 30, 2, WSS)]) }));
    expect(texts(panel, ".ov-corruption-clean p")).toEqual(["No compatible clean asking prices in this saved market check."]);
  });
});

describe("CorruptionAnalysis disclosures", () => {
  it("start closed and open and close their own region", () => {
    show();
    for (const name of ["Evidence and outcome breakdown", "Advanced: scenario calculator"]) {
      const button = toggle(name);
      expect(button.getAttribute("type")).toBe("button");
      expect(button.className).toBe("ov-corruption-toggle");
      expect(button.parentElement?.className).toBe("ov-corruption-disclosure");
      expect(button.getAttribute("aria-expanded")).toBe("false");
      const region = document.getElementById(button.getAttribute("aria-controls")!)!;
      expect(region.hidden).toBe(true);
      expect(region.childElementCount).toBe(0);
      fireEvent.click(button);
      expect(button.getAttribute("aria-expanded")).toBe("true");
      expect(region.hidden).toBe(false);
      expect(region.childElementCount).toBeGreaterThan(0);
      fireEvent.click(button);
      expect(button.getAttribute("aria-expanded")).toBe("false");
      expect(region.hidden).toBe(true);
    }
    const ids = ["Evidence and outcome breakdown", "Advanced: scenario calculator"].map((name) => toggle(name).getAttribute("aria-controls"));
    expect(new Set(ids).size).toBe(2);
  });

  it("lay out the full evidence per currency with its caveats, interval and listings", () => {
    show();
    const region = open("Evidence and outcome breakdown");
    const checkedAt = new Intl.DateTimeFormat("en", { dateStyle: "medium", timeStyle: "short" }).format(CHECKED);
    expect(texts(region, ":scope > p")).toEqual([
      "Median asking prices from compatible saved listings. No inputs or extra market requests.",
      "Survivor asking prices are not an expected return from a slam. Listings show surviving items and asking prices, not confirmed sales or outcome probabilities.",
      `Saved check: ${checkedAt}`,
      "1 listing excluded from compatible comparisons.",
      "Bayesian bootstrap of saved asking prices",
      "This interval is conditional on these sampled listings and cannot correct selection bias, stale prices, or incomplete market coverage. Identical asking prices can collapse it to one value without proving certainty about the market.",
    ]);
    const [wss, hr] = region.querySelectorAll(".ov-corruption-currency-evidence");
    expect(texts(wss!, "h4, h5")).toEqual([
      "WSS",
      "Corrupted survivor median",
      "Clean median: 11 WSS",
      "Modifier survivors",
      "Socket survivors",
      "Selected comparable listings",
    ]);
    expect(texts(wss!, ".ov-corruption-statistics")).toEqual([
      "4 compatible listings · range 20–1,234.5679 WSSAsking-price sample confidence: Low90% credible interval for the median: 20–1,234.5679 WSS",
      "3 compatible listings · range 10–12 WSSAsking-price sample confidence: Medium90% credible interval for the median: 10–12 WSS",
      "3 compatible listings · range 20–1,234.5679 WSSAsking-price sample confidence: Low90% credible interval for the median: 20–1,234.5679 WSS",
      "1 compatible listing · range 30–30 WSSAsking-price sample confidence: Low",
    ]);
    expect(texts(wss!, ".ov-corruption-break-even")).toEqual([
      "Break-even survivor average: 16 WSSAssumes zero rare-reroll salvage and a 1 WSS shard. This is the average survivor value needed to cover the clean median plus the shard, not an expected return or recommendation.",
    ]);
    expect(texts(wss!, ".ov-corruption-outcomes > div > p")).toEqual(["Median: 22 WSS", "Median: 30 WSS"]);
    expect(texts(wss!, ".ov-estimate-reasons li")).toEqual(["Wide asking-price spread.", "Small sample; a few listings can move the estimate."]);
    const links = within(wss!.querySelector(".ov-corruption-links") as HTMLElement).getAllByRole("link");
    expect(links.map((link) => link.getAttribute("href")?.split("/").pop())).toEqual(["m1", "m2", "m3", "s1", "c1", "c2", "c3"]);

    expect(texts(hr!, "h4, h5")).toEqual(["HR", "Clean median: 1,234.5679 HR", "Modifier survivors", "Socket survivors", "Selected comparable listings"]);
    expect(hr!.querySelector(".ov-corruption-break-even")).toBeNull();
    expect(texts(hr!, ".ov-corruption-outcomes > div > p")).toEqual([
      "No compatible modifier asking prices in this saved market check.",
      "No compatible socket asking prices in this saved market check.",
    ]);
  });

  it.each([
    [0, "0 listings excluded from compatible comparisons."],
    [2, "2 listings excluded from compatible comparisons."],
  ])("count %i excluded listings in the plural", (count, text) => {
    const others = Array.from({ length: count }, (_, i) => shakoListing(`x${i}`, 5, { ...WSS, baseCode: "xap", variant: { baseCode: "xap" } }));
    show(checked({ market: marketEvidence([shakoListing("c1", 10, WSS), ...others]) }));
    const region = open("Evidence and outcome breakdown");
    expect(within(region).getByText(text)).toBeTruthy();
    expect(within(region).queryByText("Bayesian bootstrap of saved asking prices")).toBeNull();
  });

  it("for an item that already has sockets says it cannot receive a socket outcome", () => {
    const market = marketEvidence([shakoListing("c1", 10, { ...WSS, variant: { sockets: 1 }, sockets: 1 })]);
    show(checked({ market }), shako({ sockets: 1 }));
    const region = open("Evidence and outcome breakdown");
    expect(texts(region, ".ov-corruption-outcomes > div > p")).toEqual([
      "No compatible modifier asking prices in this saved market check.",
      "This item cannot receive a socket outcome in the current model.",
    ]);
  });
});

describe("CorruptionAnalysis calculator", () => {
  const labels = (region: HTMLElement) =>
    within(region)
      .getAllByRole("spinbutton")
      .map((input) => input.closest("label")!.firstChild!.textContent);

  it("for an item that can gain sockets asks five values and weighs them 25, 50 and 25", () => {
    const region = (show(), open("Advanced: scenario calculator"));
    expect(texts(region, ":scope > p")).toEqual([
      "Rare reroll: 25% · Modifier: 50% · Sockets: 25%",
      "Enter your estimated average value within each outcome. The listing sample does not establish these averages or individual affix odds. Include the value of a rare reroll, even if you assume zero.",
    ]);
    expect(labels(region)).toEqual([
      "Uncorrupted sale value (WSS)",
      "Worldstone Shard cost (WSS)",
      "Rare reroll value (WSS)",
      "Modifier outcome value (WSS)",
      "Socket outcome value (WSS)",
    ]);
    for (const input of within(region).getAllByRole("spinbutton")) {
      expect([input.getAttribute("min"), input.getAttribute("step")]).toEqual(["0", "any"]);
    }
    expect(field("Uncorrupted sale value (WSS)").value).toBe("10");
    expect(field("Worldstone Shard cost (WSS)").value).toBe("1");
    expect(result().getAttribute("role")).toBe("status");
    expect(result().textContent).toBe(INCOMPLETE);

    type("Rare reroll value (WSS)", "2");
    type("Modifier outcome value (WSS)", "20");
    type("Socket outcome value (WSS)", "30");
    expect(texts(result(), "strong")).toEqual(["Net after shard cost: 17 WSS"]);
    expect(texts(result(), "p")).toEqual(["Net after shard cost: 17 WSS", "Difference versus selling: 7 WSS"]);
    expect(texts(result(), "small")).toEqual([
      "Assumption-based scenario, not a recommendation or expected sale proceeds. Includes all applicable outcome categories; socket counts and modifier tiers are not individually priced. Inputs reset when this result is reopened.",
    ]);
  });

  it("writes the figures as plain numbers in four decimals with a hyphen-minus", () => {
    show(checked({ low: 12345 }));
    open("Advanced: scenario calculator");
    type("Worldstone Shard cost (WSS)", "0");
    type("Rare reroll value (WSS)", "1.33335");
    type("Modifier outcome value (WSS)", "0");
    type("Socket outcome value (WSS)", "0");
    expect(texts(result(), "p")).toEqual(["Net after shard cost: 0.3333 WSS", "Difference versus selling: -12344.6667 WSS"]);
  });

  it.each([
    ["a negative value", "-1"],
    ["a cleared value", ""],
    ["a value whose rounding overflows", "1e305"],
  ])("is incomplete with %s", (_case, text) => {
    show();
    open("Advanced: scenario calculator");
    type("Rare reroll value (WSS)", "2");
    type("Modifier outcome value (WSS)", "20");
    type("Socket outcome value (WSS)", "30");
    type("Modifier outcome value (WSS)", text);
    expect(field("Modifier outcome value (WSS)").value).toBe(text);
    expect(result().textContent).toBe(INCOMPLETE);
  });

  it("keeps its values while closed", () => {
    show();
    open("Advanced: scenario calculator");
    type("Rare reroll value (WSS)", "2");
    fireEvent.click(toggle("Advanced: scenario calculator"));
    fireEvent.click(toggle("Advanced: scenario calculator"));
    expect(field("Rare reroll value (WSS)").value).toBe("2");
  });

  it("for an item that already has sockets asks four values and weighs them 25, 75 and 0", () => {
    const region = (show(checked(), shako({ sockets: 1 })), open("Advanced: scenario calculator"));
    expect(texts(region, ":scope > p")[0]).toBe("Rare reroll: 25% · Modifier: 75% · Sockets: 0%");
    expect(labels(region)).toHaveLength(4);
    type("Rare reroll value (WSS)", "4");
    type("Modifier outcome value (WSS)", "20");
    expect(texts(result(), "p")).toEqual(["Net after shard cost: 15 WSS", "Difference versus selling: 5 WSS"]);
  });

  it.each([
    ["an HR check leaves the shard cost to the user", checked({ currency: "HR", low: 3 }), "3", "", false],
    ["a check whose closest listings differ asks for the clean value", reviewed(), "", "1", true],
  ])("%s", (_case, estimate, clean, shard, notice) => {
    const region = (show(estimate), open("Advanced: scenario calculator"));
    const currency = estimate.currency;
    expect(field(`Uncorrupted sale value (${currency})`).value).toBe(clean);
    expect(field(`Worldstone Shard cost (${currency})`).value).toBe(shard);
    expect(texts(region, "p.ov-notice")).toEqual(
      notice ? ["The closest listings differ in important or uncertain ways. Enter your own uncorrupted sale value for this scenario."] : [],
    );
  });
});

function reviewed(): PriceEstimate {
  const estimate = checked();
  const valuation: MarketValuation = {
    version: 2,
    method: "nearest",
    confidence: "low",
    reasons: [],
    selectedIds: ["c1"],
    prices: [{ currency: "WSS", count: 1, low: 10, median: 10, high: 10 }],
    safeForCorruption: false,
  };
  return { ...estimate, market: { ...estimate.market!, valuation } };
}

describe("CorruptionAnalysis derived data", () => {
  it("summarises the market once per item, estimate or season, not on every input", () => {
    const estimate = checked();
    const item = shako();
    const { rerender } = show(estimate, item);
    open("Advanced: scenario calculator");
    type("Rare reroll value (WSS)", "2");
    type("Modifier outcome value (WSS)", "3");
    rerender(<CorruptionAnalysis item={item} estimate={estimate} seasonId="14" />);
    expect(summarizeCorruptionMarket).toHaveBeenCalledTimes(1);
    expect(summarizeCorruptionMarket).toHaveBeenCalledWith(item, estimate, "14", NOW);

    rerender(<CorruptionAnalysis item={item} estimate={checked()} seasonId="14" />);
    expect(summarizeCorruptionMarket).toHaveBeenCalledTimes(2);
    const other = shako();
    rerender(<CorruptionAnalysis item={other} estimate={estimate} seasonId="14" />);
    expect(summarizeCorruptionMarket).toHaveBeenCalledTimes(3);
    rerender(<CorruptionAnalysis item={other} estimate={estimate} seasonId="13" />);
    expect(summarizeCorruptionMarket).toHaveBeenCalledTimes(4);
  });
});

describe("CorruptionAnalysis source link", () => {
  it("outside the host is a plain link to the published rules", async () => {
    const { panel } = show();
    const link = within(panel).getByRole("link", { name: "Published Season 14 corruption rules" });
    expect(link.getAttribute("href")).toBe(CORRUPTION_RULES.sourceUrl);
    let navigates = false;
    await act(async () => {
      navigates = fireEvent.click(link);
    });
    expect(navigates).toBe(true);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("inside the host opens the rules through the host", async () => {
    vi.mocked(isInsideHost).mockReturnValue(true);
    show(checked(), shako(), "13");
    await act(async () => {
      fireEvent.click(screen.getByRole("link", { name: "Published Season 14 corruption rules" }));
    });
    expect(invoke).toHaveBeenCalledExactlyOnceWith("orvane_open_auth", { url: CORRUPTION_RULES.sourceUrl });
  });
});
