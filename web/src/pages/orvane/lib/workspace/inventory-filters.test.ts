import { describe, expect, it } from "vitest";
import { emptyDocument } from "../ledger/repository";
import {
  DEFAULT_INVENTORY_FILTERS,
  filterInventory,
  inventoryFilterOptions,
  latestJobOf,
  ledgerIndex,
  savedEstimateOf,
  type InventoryFilterState,
} from "./inventory-filters";
import { demoEstimate, item, sampleRealm } from "../../testing/ledger-fixtures";
import type { Draft, InventoryItem, LedgerDocument, ValuationJob } from "../ledger/types";

const row = (id: string, overrides: Partial<InventoryItem> = {}) => item({ id, hash: id, ...overrides });

function ledgerWith(): Draft<LedgerDocument> {
  const ledger = emptyDocument(sampleRealm());
  ledger.inventory.items = [
    row("puzzle", { name: "Larzuk's Puzzleboxes", baseCode: "lpb", location: "Shared 1 · 1,1", attributes: { quality: "Unique ", modifiers: [] } }),
    row("ber", { name: "Ber Rune", baseCode: "r30", location: "Shared 10 · 1,1", attributes: { quality: "normal", modifiers: [] } }),
    row("totem", { name: "Sacred Totem", baseCode: "pa7", location: "Shared 1 · 5,5", attributes: { quality: "unique", modifiers: [] } }),
    row("crown", {
      name: "Couronne dorée",
      baseCode: "crn",
      location: "Shared 2 · 3,1",
      raw: { base: { name: "Grand Crown" } },
      attributes: { quality: "Rare", modifiers: [] },
    }),
    row("odd", {
      name: "Odd",
      baseCode: "xyz",
      location: "Page",
      raw: { base: "Grand Crown" },
      status: "ambiguous",
      attributes: { quality: "magic", modifiers: [] },
    }),
    row("gone", { name: "Ber Rune", location: "Shared 3 · 1,1", status: "absent" }),
  ];
  ledger.history = [{ type: "new", itemId: "totem", at: 1, detail: "" }];
  const job = (itemId: string, revision: number, state: ValuationJob["state"]): Draft<ValuationJob> => ({
    id: `${itemId}-${revision}-${state}`,
    request: { jobId: `${itemId}-${revision}-${state}`, realm: sampleRealm(), itemId, revision, config: { source: "sample", window: "current-season" } },
    state,
    createdAt: 1,
    snapshotId: "",
  });
  ledger.jobs = [job("ber", 1, "failed"), job("ber", 1, "succeeded"), job("totem", 0, "failed"), job("puzzle", 1, "failed")];
  ledger.valuations = [
    { jobId: "a", itemId: "totem", revision: 1, estimate: demoEstimate({ confidence: "review" }) },
    { jobId: "b", itemId: "totem", revision: 1, estimate: demoEstimate() },
    { jobId: "c", itemId: "crown", revision: 1, estimate: demoEstimate({ confidence: "review" }) },
  ];
  return ledger;
}

const ids = (filters: Partial<InventoryFilterState>, selected: string[] = []) =>
  filterInventory(ledgerWith(), { ...DEFAULT_INVENTORY_FILTERS, ...filters }, selected).map((i) => i.id);

describe("filterInventory", () => {
  it.each<[string, Partial<InventoryFilterState>, string[]]>([
    ["no filter keeps every item that is not absent", {}, ["puzzle", "ber", "totem", "crown", "odd"]],
    ["a typographic apostrophe finds a plain one", { query: "larzuk’s" }, ["puzzle"]],
    ["accents do not matter", { query: "couronne doree" }, ["crown"]],
    ["a rune by part of its name", { query: "ber" }, ["ber"]],
    ["two terms in any order", { query: "totem sacred" }, ["totem"]],
    ["both terms must occur", { query: "sacred rune" }, []],
    ["a base code", { query: "pa7" }, ["totem"]],
    ["the stash row's base name", { query: "grand crown" }, ["crown"]],
    ["quality by its trimmed lower-case form", { quality: "unique" }, ["puzzle", "totem"]],
    ["a stash page exactly", { location: "Shared 1" }, ["puzzle", "totem"]],
    ["first-seen items", { onlyNew: true }, ["totem"]],
    ["unchecked", { priceState: "unchecked" }, ["puzzle", "ber", "odd"]],
    ["saved", { priceState: "saved" }, ["totem", "crown"]],
    ["review: the later estimate decides, and an ambiguous item counts", { priceState: "review" }, ["crown", "odd"]],
    ["failed: the later job of the current revision decides", { priceState: "failed" }, ["puzzle"]],
  ])("%s", (_name, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });

  it("reads the selection without changing it", () => {
    const selected = ["ber", "totem"];
    expect(ids({ selectedOnly: true, query: "rune" }, selected)).toEqual(["ber"]);
    expect(selected).toEqual(["ber", "totem"]);
  });

  it("keeps its defaults frozen", () => {
    expect(Object.isFrozen(DEFAULT_INVENTORY_FILTERS)).toBe(true);
  });
});

describe("inventoryFilterOptions", () => {
  it("lists distinct lower-case qualities and stash pages in numeric order, leaving absent items out", () => {
    expect(inventoryFilterOptions(ledgerWith())).toEqual({
      qualities: ["magic", "normal", "rare", "unique"],
      locations: ["Page", "Shared 1", "Shared 2", "Shared 10"],
    });
  });
});

describe("ledgerIndex", () => {
  it.each([
    ["in inventory order", ["puzzle", "ber", "totem", "crown", "odd"]],
    ["in reverse order", ["odd", "crown", "totem", "ber", "puzzle"]],
    ["never-checked items first", ["odd", "puzzle", "crown", "ber", "totem"]],
  ])("gives each revision its last valuation and job whatever order the rows ask in (%s)", (_name, order) => {
    const ledger = ledgerWith();
    ledger.valuations.push({ jobId: "d", itemId: "totem", revision: 0, estimate: demoEstimate({ low: 9 }) });
    const index = ledgerIndex(ledger);
    const byId = new Map(ledger.inventory.items.map((entry) => [entry.id, entry]));
    const seen = order.map((id) => [id, savedEstimateOf(index, byId.get(id)!)?.confidence, latestJobOf(index, byId.get(id)!)?.state]);
    expect(seen.sort()).toEqual([
      ["ber", undefined, "succeeded"],
      ["crown", "review", undefined],
      ["odd", undefined, undefined],
      ["puzzle", undefined, "failed"],
      ["totem", "sufficient", undefined],
    ]);
  });
});
