import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyDocument } from "../../lib/ledger/repository";
import { attempt, demoEstimate, item, marketEstimate, sampleRealm } from "../../testing/ledger-fixtures";
import type { Draft, InventoryItem, LedgerDocument, PriceEstimate, ValuationJob } from "../../lib/ledger/types";
import { InventoryControls } from "./InventoryControls";
import { InventoryTable, type InventoryTableProps } from "./InventoryTable";
import { DEFAULT_INVENTORY_FILTERS } from "../../lib/workspace/inventory-filters";
import { unavailable } from "../../testing/unavailable";

const inspected = vi.hoisted(() => ({ rows: [] as string[] }));
vi.mock("./ItemInspection", () => ({
  ItemInspection: ({ item }: { item: InventoryItem }) => {
    inspected.rows.push(item.id);
    return <button type="button">inspect {item.name}</button>;
  },
}));
vi.mock("../../lib/market/prepare-market-estimate", () => ({ prepareMarketEstimate: (estimate: PriceEstimate) => estimate }));
vi.mock("../../lib/rolls/affix-search", () => ({ supportsAffixSearch: (i: InventoryItem) => i.attributes.quality === "rare" }));

const NOW = 10_000_000;
beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterEach(() => vi.useRealTimers());

const row = (id: string, overrides: Partial<InventoryItem> = {}) => item({ id, hash: id, name: `Item ${id}`, ...overrides });
const job = (itemId: string, state: ValuationJob["state"], error?: string): Draft<ValuationJob> => ({
  id: `job-${itemId}`,
  request: { jobId: `job-${itemId}`, realm: sampleRealm(), itemId, revision: 1, config: { source: "sample", window: "current-season" } },
  state,
  createdAt: 1,
  snapshotId: "",
  ...(error === undefined ? {} : { error }),
});

function ledgerWith(items: Draft<InventoryItem>[], jobs: Draft<ValuationJob>[] = [], valuations: [string, Draft<PriceEstimate>][] = []): Draft<LedgerDocument> {
  const ledger = emptyDocument(sampleRealm());
  ledger.inventory.items = items;
  ledger.inventory.sources = [{ id: "shared:1", status: "fresh", observedAt: 1 }];
  ledger.jobs = jobs;
  ledger.valuations = valuations.map(([itemId, estimate], index) => ({ jobId: `v${index}`, itemId, revision: 1, estimate }));
  return ledger;
}

function show(ledger: LedgerDocument, props: Partial<InventoryTableProps> = {}) {
  render(<InventoryTable ledger={ledger} visibleItems={ledger.inventory.items} selected={[]} onSelect={vi.fn()} onInspectPrice={vi.fn()} {...props} />);
}

const cells = (name: string) => within(screen.getByText(name).closest("tr")!);
/** The badge of the state column. */
const badgeOf = (name: string) => screen.getByText(name).closest("tr")!.querySelectorAll("td")[4]!.querySelector(".ov-badge")!;

describe("InventoryTable state badges", () => {
  const fresh = (overrides: Partial<PriceEstimate> = {}) => demoEstimate({ fetchedAt: NOW - 1000, ...overrides });
  it.each<[string, Draft<InventoryItem>, Draft<ValuationJob> | undefined, Draft<PriceEstimate> | undefined, string, string, string | undefined]>([
    [
      "cooldown failure",
      row("a"),
      job("a", "failed", "cooldown"),
      undefined,
      "ov-badge",
      "Wait before retry",
      "This check was blocked by a market cooldown. It does not mean no listings were found. Retry manually when the countdown ends.",
    ],
    [
      "batch stopped",
      row("a"),
      job("a", "failed", "batchStopped"),
      undefined,
      "ov-badge",
      "Not checked",
      "This item was not checked because an earlier request stopped the batch. Select it for another manual check.",
    ],
    [
      "ambiguous over a failure",
      row("a", { status: "ambiguous" }),
      job("a", "failed", "requestFailed"),
      undefined,
      "ov-badge review",
      "Identity uncertain",
      "The request failed or timed out. Your saved inventory is unchanged. Try again manually.",
    ],
    ["current market estimate", row("a"), job("a", "succeeded"), { ...marketEstimate(), fetchedAt: NOW - 1000 }, "ov-badge review", "Needs review", undefined],
    ["market estimate once old", row("a"), job("a", "succeeded"), marketEstimate(), "ov-badge success", "Checked", undefined],
    ["succeeded demonstration check", row("a"), job("a", "succeeded"), fresh(), "ov-badge success", "Checked", undefined],
    ["never checked", row("a"), undefined, undefined, "ov-badge", "Not priced", undefined],
  ])("%s", (_name, it, latest, estimate, className, text, errorLine) => {
    show(ledgerWith([it], latest ? [latest] : [], estimate ? [["a", estimate]] : []));
    const badge = badgeOf("Item a");
    expect([badge.className, badge.textContent]).toEqual([className, text]);
    if (errorLine) expect(cells("Item a").getByText(errorLine)).toBeDefined();
  });
});

describe("InventoryTable notes and actions", () => {
  it("marks an old saved result and a closest-listing estimate", () => {
    show(ledgerWith([row("a")], [job("a", "succeeded")], [["a", marketEstimate()]]));
    const row_ = cells("Item a");
    expect(row_.getByText("1.00 HR").className).toBe("ov-price");
    expect(row_.getByText("Active asking prices")).toBeDefined();
    expect(row_.getByText("Saved result · check again for current asks")).toBeDefined();
    expect(row_.getByText("Closest-listing estimate").className).toBe("ov-badge review");
  });

  it("offers refine for a checked rare item and only the saved check for a checked unique one", () => {
    const onPriceCheck = vi.fn();
    const estimate = demoEstimate({ fetchedAt: NOW - 1000 });
    const ledger = ledgerWith(
      [row("r", { attributes: { quality: "rare", modifiers: [] } }), row("u"), row("n")],
      [],
      [
        ["r", estimate],
        ["u", estimate],
      ],
    );
    show(ledger, { onPriceCheck });
    expect(cells("Item r").getByRole("button", { name: "Refine search for Item r" }).textContent).toBe("Refine search");
    expect(cells("Item u").queryByRole("button", { name: /Refine|Price check/ })).toBeNull();
    expect(cells("Item u").getByRole("button", { name: "View saved price check for Item u" })).toBeDefined();
    fireEvent.click(cells("Item n").getByRole("button", { name: "Price check Item n" }));
    expect(onPriceCheck).toHaveBeenCalledWith(ledger.inventory.items[2]);
  });

  it.each([
    ["while busy", row("a"), undefined, true, false],
    ["for an ambiguous item", row("a", { status: "ambiguous" }), undefined, false, false],
    ["while its job is queued", row("a"), job("a", "queued"), false, false],
    ["while its job runs", row("a"), job("a", "running"), false, true],
  ])("disables the price action %s", (_name, it, latest, busy, held) => {
    show(ledgerWith([it], latest ? [latest] : []), { onPriceCheck: vi.fn(), priceCheckBusy: busy, jobHeld: () => held });
    expect(unavailable(cells("Item a").getByRole("button", { name: "Price check Item a" }))).toBe(true);
  });

  it("offers the price action again for a running job that no pass holds", () => {
    const onPriceCheck = vi.fn();
    const ledger = ledgerWith([row("a")], [job("a", "running")]);
    show(ledger, { onPriceCheck, jobHeld: () => false });
    fireEvent.click(cells("Item a").getByRole("button", { name: "Price check Item a" }));
    expect(onPriceCheck).toHaveBeenCalledWith(ledger.inventory.items[0]);
  });

  it("enables the local draft only with a current priced estimate of a present item", () => {
    const ledger = ledgerWith(
      [row("now"), row("old"), row("unpriced"), row("odd", { status: "ambiguous" })],
      [],
      [
        ["now", demoEstimate({ fetchedAt: NOW - 1000 })],
        ["old", demoEstimate({ fetchedAt: NOW - 600_000 })],
        ["unpriced", demoEstimate({ fetchedAt: NOW - 1000, status: "unpriced" })],
        ["odd", demoEstimate({ fetchedAt: NOW - 1000 })],
      ],
    );
    show(ledger, { onReview: vi.fn() });
    const enabled = ["now", "old", "unpriced", "odd"].map((id) => !unavailable(cells(`Item ${id}`).getByRole("button", { name: "Review listing" })));
    expect(enabled).toEqual([true, false, false, false]);
  });

  it("offers managing a confirmed listing and the listing dialog for a saved check", () => {
    const ledger = ledgerWith([row("a"), row("b")], [], [["a", demoEstimate()]]);
    ledger.attempts = [
      attempt({ itemId: "a", state: "confirmed", listingId: "L1" }),
      attempt({ id: "draft", itemId: "b", state: "confirmed", listingId: "L2", submission: undefined }),
    ];
    const onCreate = vi.fn();
    show(ledger, { onManageListing: vi.fn(), onCreate });
    expect(cells("Item a").getByRole("button", { name: "Manage listing" })).toBeDefined();
    expect(cells("Item b").queryByRole("button", { name: "Manage listing" })).toBeNull();
    fireEvent.click(cells("Item a").getByRole("button", { name: "Review listing" }));
    expect(onCreate).toHaveBeenCalledWith(ledger.inventory.items[0], ledger.valuations[0]!.estimate);
    expect(cells("Item b").queryByRole("button", { name: "Review listing" })).toBeNull();
  });

  it.each([
    ["no items at all", [], "Load a sample stash or import a normalized snapshot to begin."],
    ["items hidden by the filters", [row("a")], "No items match these filters. Change the search or clear filters to see more items."],
  ])("says so when it has no rows: %s", (_name, items, text) => {
    render(<InventoryTable ledger={ledgerWith(items)} visibleItems={[]} selected={[]} onSelect={vi.fn()} onInspectPrice={vi.fn()} />);
    expect(screen.getByText(text).className).toBe("ov-empty");
  });
});

describe("InventoryTable on a render of the page", () => {
  it("renders again only the rows that changed and calls the handlers it was last given", () => {
    const ledger = ledgerWith([row("a"), row("b"), row("c")]);
    const [firstSelect, nextSelect] = [vi.fn(), vi.fn()];
    const props = { ledger, visibleItems: ledger.inventory.items, onInspectPrice: vi.fn() };
    const { rerender } = render(<InventoryTable {...props} selected={[]} onSelect={firstSelect} />);
    inspected.rows = [];
    rerender(<InventoryTable {...props} selected={["b"]} onSelect={nextSelect} />);
    expect(inspected.rows).toEqual(["b"]);
    fireEvent.click(cells("Item a").getByRole("checkbox", { name: "Select Item a" }));
    expect([firstSelect.mock.calls, nextSelect.mock.calls]).toEqual([[], [["a"]]]);
  });

  it("shows a saved estimate as older once ten minutes have passed", () => {
    const ledger = ledgerWith([row("a")], [job("a", "succeeded")], [["a", demoEstimate({ fetchedAt: NOW - 1000 })]]);
    const props = { ledger, visibleItems: ledger.inventory.items, selected: [], onSelect: vi.fn(), onInspectPrice: vi.fn(), onReview: vi.fn() };
    const { rerender } = render(<InventoryTable {...props} />);
    const draft = () => unavailable(cells("Item a").getByRole("button", { name: "Review listing" }));
    expect([cells("Item a").queryByText("Saved result · check again for current asks"), draft()]).toEqual([null, false]);
    vi.setSystemTime(NOW + 600_000);
    rerender(<InventoryTable {...props} />);
    expect(cells("Item a").getByText("Saved result · check again for current asks")).toBeDefined();
    expect(draft()).toBe(true);
  });
});

describe("InventoryControls", () => {
  it("changes one field at a time, clears to the defaults and notes a hidden selection", () => {
    const onChange = vi.fn();
    const filters = { ...DEFAULT_INVENTORY_FILTERS, onlyNew: true };
    render(
      <InventoryControls
        filters={filters}
        onChange={onChange}
        qualities={["rare", "unique"]}
        locations={["Shared 1"]}
        visibleCount={2}
        totalCount={5}
        selectedCount={3}
        hiddenSelectedCount={1}
        canSelectVisible={false}
        onSelectVisible={vi.fn()}
        onDeselectAll={vi.fn()}
      />,
    );
    fireEvent.change(screen.getByLabelText("Quality"), { target: { value: "rare" } });
    expect(onChange).toHaveBeenLastCalledWith({ ...filters, quality: "rare" });
    fireEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(onChange).toHaveBeenLastCalledWith(DEFAULT_INVENTORY_FILTERS);
    expect(onChange.mock.lastCall![0]).not.toBe(DEFAULT_INVENTORY_FILTERS);
    expect(screen.getByText("2 of 5 items")).toBeDefined();
    expect(screen.getByRole("group", { name: "3 selected" })).toBeDefined();
    expect(unavailable(screen.getByRole("button", { name: "Select visible" }))).toBe(true);
    expect(screen.getByText("Selected but hidden: 1. Price check selected includes these items.").className).toBe("ov-hidden-selection");
  });
});
