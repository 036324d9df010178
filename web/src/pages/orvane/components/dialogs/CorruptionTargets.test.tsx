import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { corruptionOption } from "@/game/market/corruption-options";
import type { CorruptionCurrencySummary, CorruptionMarketCohort, CorruptionMarketTarget } from "../../lib/corruption/corruption-market";
import type { CorruptionTargets as TargetGuidance } from "../../lib/corruption/corruption-targets";
import { CorruptionTargets } from "./CorruptionTargets";

const cohort = (count: number, median: number, reasons: CorruptionMarketCohort["reasons"] = []): CorruptionMarketCohort => ({
  count,
  low: median,
  median,
  high: median,
  confidence: count >= 3 ? "medium" : "low",
  reasons,
  selectedIds: [],
});

function target(names: string[], median: number, options: Partial<CorruptionMarketTarget> & { count?: number } = {}): CorruptionMarketTarget {
  const { count = 3, ...rest } = options;
  return { key: JSON.stringify([names, rest.sockets ?? 0]), corruptionRolls: names, cohort: cohort(count, median), ...rest };
}

const sockets = (count: number, median: number, options: Partial<CorruptionMarketTarget> = {}) =>
  target(["item_numsockets"], median, { sockets: count, ...options });

const currency = (code: "WSS" | "HR", targets: CorruptionMarketTarget[]): CorruptionCurrencySummary => ({ currency: code, targets });

const GUIDANCE: TargetGuidance = {
  tips: [
    { kind: "sockets", reason: "facets", value: 4 },
    { kind: "fcr", reason: "caster", value: 20, total: 30 },
    { kind: "damage", reason: "attack" },
  ],
  socketMaximum: 4,
};

function show(currencies: CorruptionCurrencySummary[], guidance: TargetGuidance = GUIDANCE) {
  render(<CorruptionTargets guidance={guidance} currencies={currencies} />);
  return screen.getByRole("region", { name: "What to aim for" });
}

const rows = (scope: HTMLElement) =>
  within(scope)
    .queryAllByRole("article")
    .map((row) => row.getAttribute("aria-label"));

describe("CorruptionTargets", () => {
  it("lists the build targets with their bonus, total and socket maximum", () => {
    const view = show([]);
    expect(within(view).getByRole("heading", { level: 4 }).textContent).toBe("What to aim for");
    const tips = within(within(view).getByRole("region", { name: "Build targets" })).getAllByRole("listitem");
    expect(tips.map((tip) => tip.textContent)).toEqual(["4 sockets MAX", "+20% FCR30% total", "Enhanced Damage"]);
    expect(tips[0]!.querySelector(".ov-corruption-max")?.textContent).toBe("MAX");
    expect(tips[1]!.querySelector(".ov-corruption-tip-total")?.textContent).toBe("30% total");
    expect(within(view).getByText("No compatible outcome-specific asking prices in this saved check.").className).toBe("ov-corruption-target-note");
  });

  it.each([
    ["an unknown socket maximum", { tips: [{ kind: "sockets", reason: "flexible" }] }, ["Sockets · maximum unverified"]],
    ["the all-skills bonus", { tips: [{ kind: "skills", reason: "skills", value: 1 }] }, ["+1 All Skills"]],
    ["the run/walk bonus", { tips: [{ kind: "frw", reason: "movement", value: 15 }] }, ["+15% Faster Run/Walk"]],
  ] as const)("writes %s", (_case, guidance, labels) => {
    const view = show([], guidance as TargetGuidance);
    expect(
      within(view)
        .getAllByRole("listitem")
        .slice(0, 1)
        .map((tip) => tip.textContent),
    ).toEqual(labels);
    expect(view.querySelector(".ov-corruption-tips .ov-corruption-max")).toBeNull();
  });

  it("says so when the saved item data establishes no target", () => {
    const view = show([], { tips: [] });
    expect(within(view).getByText("No specific gameplay target is established by the saved item data.")).toBeTruthy();
  });

  it("shows three rows per currency and folds the rest under a closed disclosure", () => {
    const targets = [sockets(4, 40), target(["item_fastercastrate"], 30), target(["all_resist"], 20), target(["item_allskills"], 10)];
    const view = show([currency("WSS", targets), currency("HR", [])]);
    const observed = within(view).getByRole("region", { name: "Saved asking prices" });
    expect(within(observed).queryByRole("region", { name: "HR outcome asks" })).toBeNull();
    const wss = within(observed).getByRole("region", { name: "WSS outcome asks" });
    expect(within(wss).getByRole("heading", { level: 6 }).textContent).toBe("WSS");
    const more = wss.querySelector("details.ov-corruption-target-more") as HTMLDetailsElement;
    expect(more.open).toBe(false);
    expect(more.querySelector("summary")?.textContent).toBe("More observed outcomes (1)");
    expect(rows(more)).toEqual([corruptionOption("item_allskills").label]);
    expect(rows(wss)).toEqual([
      "4 sockets MAX",
      corruptionOption("item_fastercastrate").label,
      corruptionOption("all_resist").label,
      corruptionOption("item_allskills").label,
    ]);
  });

  it.each([
    ["a negative premium with a minus sign", target(["tohit"], 7.5, { premium: -2.5 }), "\u22122.5 WSS vs clean"],
    ["a zero premium with a plus sign", target(["tohit"], 7.5, { premium: 0 }), "+0 WSS vs clean"],
    ["a premium in the price format", target(["tohit"], 7.5, { premium: 1234.56789 }), "+1,234.5679 WSS vs clean"],
    ["no premium", target(["tohit"], 7.5), "Clean comparison unavailable in WSS"],
  ])("writes %s", (_case, row, text) => {
    const view = show([currency("WSS", [row])]);
    const meta = view.querySelector(".ov-corruption-target-meta")!;
    expect(meta.lastElementChild?.textContent).toBe(text);
    expect(view.querySelector(".ov-corruption-target-price")?.textContent).toBe("7.5 WSS");
  });

  it("marks thin evidence below three listings and names the sample and its confidence", () => {
    const view = show([currency("HR", [target(["tohit"], 2, { count: 2 }), target(["maxhp"], 1, { count: 3 })])]);
    const [thin, enough] = within(view).getAllByRole("article");
    expect(thin!.querySelector(".ov-corruption-thin")?.textContent).toBe("Thin evidence");
    expect(thin!.querySelector(".ov-corruption-confidence")?.textContent).toBe("Listings: 2 · Low confidence");
    expect(enough!.querySelector(".ov-corruption-thin")).toBeNull();
    expect(enough!.querySelector(".ov-corruption-confidence")?.textContent).toBe("Listings: 3 · Medium confidence");
  });

  it.each([
    ["a maximum of 4", 4, "4 sockets MAX", true],
    ["an unknown maximum", undefined, "4 sockets", false],
    ["another maximum", 5, "4 sockets", false],
  ])("labels a 4-socket target with %s", (_case, socketMaximum, label, marked) => {
    const view = show([currency("WSS", [sockets(4, 9)])], { tips: [], ...(socketMaximum === undefined ? {} : { socketMaximum }) });
    const row = within(view).getByRole("article");
    expect(row.getAttribute("aria-label")).toBe(label);
    expect(row.querySelector(".ov-corruption-target-heading strong")?.textContent).toBe(label);
    expect(row.querySelector(".ov-corruption-max") !== null).toBe(marked);
  });

  it.each([
    ["a damage pair by the maximum damage alone", ["dmg%", "maxdamage_percent"], corruptionOption("maxdamage_percent").label],
    [
      "all resistances without the single ones",
      ["all_resist", "coldresist", "fireresist", "lightresist", "poisonresist"],
      corruptionOption("all_resist").label,
    ],
    ["an unknown name as itself", ["strange_roll", "tohit"], `strange_roll + ${corruptionOption("tohit").label}`],
    ["a repeated name once", ["tohit", "tohit"], corruptionOption("tohit").label],
  ])("labels %s", (_case, names, label) => {
    const view = show([currency("WSS", [target(names, 3)])]);
    expect(rows(view)).toEqual([label]);
  });

  it("explains the targets and lists the caveats of every observed group in the closed details", () => {
    const reasoned = (names: string[], reasons: CorruptionMarketCohort["reasons"]) => ({ ...target(names, 1), cohort: cohort(3, 1, reasons) });
    const targets = [target(["maxhp"], 9), sockets(2, 8), target(["tohit"], 7), reasoned(["item_allskills"], ["sparse", "stale"])];
    const view = show([currency("WSS", targets), currency("HR", [reasoned(["maxhp"], ["wide"])])]);
    const details = view.querySelector("details.ov-corruption-target-details") as HTMLDetailsElement;
    expect(details.open).toBe(false);
    expect(details.querySelector("summary")?.textContent).toBe("Details");
    const paragraphs = [...details.querySelectorAll(":scope > p")].map((p) => p.textContent);
    expect(paragraphs).toEqual([
      "Season 14 targets for this item\u2019s natural stats; your build determines their value.",
      "Groups with at least 3 listings appear first, then highest median within each evidence tier.",
      "Saved asking prices, not confirmed sales, outcome probabilities, or expected slam returns.",
      "Modifier bonus unverified; observed totals can include natural stats.",
    ]);
    expect([...details.querySelectorAll(":scope > ul > li")].map((li) => li.textContent)).toEqual([
      "4 sockets: Room for Rainbow Facets supporting elemental damage.",
      "+20% FCR: Supports casting speed and relevant breakpoints.",
      "Enhanced Damage: Supports the item\u2019s attack profile.",
    ]);
    const groups = [...details.querySelectorAll(":scope > div")].map((group) => [
      group.querySelector("strong")?.textContent,
      [...group.querySelectorAll(".ov-estimate-reasons li")].map((li) => li.textContent),
    ]);
    expect(groups).toEqual([
      [
        `WSS · ${corruptionOption("item_allskills").label}`,
        ["Small sample; a few listings can move the estimate.", "This saved check is older; prices may have changed."],
      ],
      [`HR · ${corruptionOption("maxhp").label}`, ["Wide asking-price spread."]],
    ]);
  });

  it("leaves out the modifier caveat when every observed target is a socket target", () => {
    const view = show([currency("WSS", [sockets(1, 3)])]);
    expect(rows(view)).toEqual(["1 sockets"]);
    expect(within(view).queryByText("Modifier bonus unverified; observed totals can include natural stats.")).toBeNull();
    expect(within(view).getByText("Saved asking prices, not confirmed sales, outcome probabilities, or expected slam returns.")).toBeTruthy();
  });
});
