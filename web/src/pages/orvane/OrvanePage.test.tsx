import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createRepository } from "./lib/ledger/repository";
import { storeLocalRealm } from "./lib/inventory/snapshot-file";
import { FakeStore } from "./testing/fake-store";
import { fakeListingProvider } from "./testing/fake-listing-provider";
import { shownText } from "./testing/shown-text";
import { alert, attempt, demoEstimate, fullDocument, item, liveRealm, sampleRealm, snapshot } from "./testing/ledger-fixtures";
import type { Draft, LedgerDocument, RealmKey } from "./lib/ledger/types";
import { realmKey } from "./lib/ledger/types";
import { ESTIMATE_TTL_MS } from "./lib/ledger/saved-estimates";
import { OrvanePage, type OrvanePageProps } from "./OrvanePage";
import { unavailable } from "./testing/unavailable";

vi.mock("./components/inventory/InventoryTable", () => ({ InventoryTable: () => null }));

// The workspaces the page opens itself, an imported file's among them, are over the test's store.
const { store } = vi.hoisted(() => ({ store: { current: undefined as FakeStore | undefined } }));
vi.mock("./lib/ledger/native-repository", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./lib/ledger/native-repository")>();
  return { ...actual, openOrvaneRepository: (realm: RealmKey) => actual.sharedRepository(store.current!, realm) };
});

const NOW = 50_000_000;
/**
 * How long the alert tests' saved estimate stays current: longer than a test may run, so that the
 * clock, which moves on with real time while the page loads, ages it only when the test moves it on.
 */
const FRESH_FOR_MS = 60_000;
const agingEstimate = () => demoEstimate({ fetchedAt: NOW - ESTIMATE_TTL_MS + FRESH_FOR_MS });

function ledgerStore(realm: RealmKey, change: (ledger: Draft<LedgerDocument>) => void = () => undefined) {
  const ledger = fullDocument(realm);
  change(ledger);
  store.current!.writeOutside(realmKey(realm), () => ledger);
  return { repository: createRepository(store.current!, realm) };
}

/** Renders the page and waits for its first document. */
async function show(props: OrvanePageProps) {
  const view = render(<OrvanePage {...props} />);
  await screen.findByText("Source status");
  // The tabs' contents and the parts below them render in the frames after the counts.
  await screen.findByText("You make the trade in-game.");
  return view;
}

/** Opens the list of the threshold alerts from their count. */
const openAlerts = () => fireEvent.click(screen.getByRole("button", { name: /^Threshold alerts/ }));

const tab = (name: string) => within(screen.getByRole("navigation", { name: "Orvane views" })).queryByRole("button", { name });

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, shouldAdvanceTime: true });
  store.current = new FakeStore();
});
afterEach(() => vi.useRealTimers());

describe("OrvanePage", () => {
  it("surfaces a fresh alert until its estimate ages out, without any action", async () => {
    const { repository } = ledgerStore(sampleRealm(), (d) => {
      d.valuations = [{ jobId: "job-1", itemId: "item-1", revision: 1, estimate: agingEstimate() }];
      d.alerts = [alert(), alert({ id: "alert-2" })];
    });
    await show({ repository });
    expect(screen.getAllByRole("status").map((status) => status.textContent)).toContain("1 above your threshold · Review before listing.");
    openAlerts();
    expect(screen.getAllByRole("button", { name: "Review Shako" })).toHaveLength(1);
    await act(async () => void (await vi.advanceTimersByTimeAsync(FRESH_FOR_MS + 1)));
    expect(screen.queryByRole("button", { name: "Review Shako" })).toBeNull();
    expect(screen.getByText("Threshold alerts").nextSibling?.textContent).toBe("0");
    expect(screen.getByRole("button", { name: /^Threshold alerts/ }).getAttribute("aria-disabled")).toBe("true");
  });

  it("keeps an open draft with its input when its estimate ages out, and stops it from being saved", async () => {
    const { repository } = ledgerStore(sampleRealm(), (d) => {
      d.valuations = [{ jobId: "job-1", itemId: "item-1", revision: 1, estimate: agingEstimate() }];
      d.alerts = [alert()];
    });
    const scrolled = vi.spyOn(window, "scrollTo");
    await show({ repository });
    openAlerts();
    fireEvent.click(screen.getByRole("button", { name: "Review Shako" }));
    const draft = screen.getByRole("region", { name: "Listing preview" });
    const [price, note] = ["Price", "Note"].map((name) => within(draft).getByRole("textbox", { name }) as HTMLInputElement);
    expect([scrolled.mock.calls.length, document.activeElement]).toEqual([1, price]);
    fireEvent.change(price!, { target: { value: "4 HR" } });
    fireEvent.change(note!, { target: { value: "half typed" } });

    await act(async () => void (await vi.advanceTimersByTimeAsync(FRESH_FOR_MS + 1)));
    expect(screen.queryByRole("button", { name: "Review Shako" })).toBeNull();
    expect(screen.getByRole("region", { name: "Listing preview" })).toBe(draft);
    expect([price!.value, note!.value]).toEqual(["4 HR", "half typed"]);
    const save = within(draft).getByRole("button", { name: "Save local draft" }) as HTMLButtonElement;
    expect(unavailable(save)).toBe(true);
    expect(save.getAttribute("aria-describedby")).toBe(within(draft).getByRole("status").id);
    expect(within(draft).getByRole("status").textContent).toBe("Saved result · check again for current asks");

    fireEvent.click(within(draft).getByRole("button", { name: "Close preview" }));
    expect(screen.queryByRole("region", { name: "Listing preview" })).toBeNull();
    // Back to where the view was as the draft opened.
    expect(scrolled.mock.calls.length).toBe(2);
    scrolled.mockRestore();
  });

  it("shows the market countdown in the selection bar, and below the realm line on other tabs", async () => {
    const { repository } = ledgerStore(sampleRealm());
    const { rerender } = await show({ repository });
    // The cooldown starts once the page has shown: the clock moves on with real time while it loads.
    rerender(<OrvanePage repository={repository} marketCooldownUntil={Date.now() + 2_500} />);
    const bar = screen.getByText("Market checks available in 3 seconds.");
    expect(bar.className).toBe("ov-selection-cooldown");
    expect(unavailable(screen.getByRole("button", { name: "Price check selected" }))).toBe(true);
    fireEvent.click(tab("Price checks")!);
    expect(screen.getByText("Market checks available in 3 seconds.").className).toBe("ov-notice");
    await act(async () => void (await vi.advanceTimersByTimeAsync(1_000)));
    expect(screen.getByText("Market checks available in 2 seconds.")).toBeTruthy();
    await act(async () => void (await vi.advanceTimersByTimeAsync(2_000)));
    expect(screen.queryByText(/Market checks available/)).toBeNull();
  });

  it("offers the listings tab only with a listing provider and falls back when it goes", async () => {
    const realm = liveRealm();
    const { repository } = ledgerStore(realm);
    const { provider: listingProvider } = fakeListingProvider();
    const props = { repository, realm, mode: "live" as const };
    const { rerender } = await show({ ...props, listingProvider });
    fireEvent.click(tab("Listings")!);
    expect(tab("Listings")!.getAttribute("aria-pressed")).toBe("true");
    rerender(<OrvanePage {...props} />);
    expect(tab("Listings")).toBeNull();
    expect(tab("Inventory")!.getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("● Manual market actions")).toBeTruthy();
  });

  it("lists attempts after an empty history, showing an unsaved receipt and its actions", async () => {
    const realm = liveRealm();
    const { repository } = ledgerStore(realm, (d) => {
      d.history = [];
      d.attempts = [attempt({ realm, state: "submitting" }), attempt({ id: "draft", realm, state: "preview", submission: undefined, price: "3 HR" })];
    });
    const receipt = { ...attempt({ realm, state: "uncertain" }), price: "5 HR", unsaved: true };
    const { provider: listingProvider, receipts } = fakeListingProvider();
    receipts.set("attempt-1", receipt);
    listingProvider.saveReceipt.mockResolvedValue(receipt);
    listingProvider.check.mockResolvedValue(receipt);
    await show({ repository, realm, mode: "live", listingProvider });
    fireEvent.click(tab("History")!);
    const entries = screen.getAllByRole("article");
    expect(screen.getByText("Your snapshot history will appear here.")).toBeTruthy();
    expect(entries.map((entry) => within(entry).getAllByText(/Outcome uncertain|Local listing draft/)[0]!.textContent)).toEqual([
      "Outcome uncertain",
      "Local listing draft",
    ]);
    expect(within(entries[0]!).getByText(shownText("Shared 1 · 1,1 · Quantity: 1"))).toBeTruthy();
    expect(within(entries[1]!).queryByRole("button")).toBeNull();
    fireEvent.click(within(entries[0]!).getByRole("button", { name: "Save receipt locally" }));
    // Both actions wait while one runs.
    expect(unavailable(within(entries[0]!).getByRole("button", { name: "Check listing status" }))).toBe(true);
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    fireEvent.click(within(screen.getAllByRole("article")[0]!).getByRole("button", { name: "Check listing status" }));
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    expect([listingProvider.saveReceipt, listingProvider.check].map((call) => vi.mocked(call).mock.calls)).toEqual([[["attempt-1"]], [["attempt-1"]]]);
  });

  it("drops items that became absent from the selection when the document reloads", async () => {
    const { repository } = ledgerStore(sampleRealm(), (d) => {
      d.inventory.items.push(item({ id: "item-2", hash: "hash-2", name: "Ring" }));
    });
    const { rerender } = await show({ repository, refreshVersion: 0 });
    fireEvent.click(screen.getByRole("button", { name: "Select visible" }));
    expect(screen.getByText("2 selected")).toBeTruthy();
    store.current!.writeOutside(realmKey(sampleRealm()), (stored) => {
      const ledger = stored as Draft<LedgerDocument>;
      ledger.inventory.items[1]!.status = "absent";
      return ledger;
    });
    rerender(<OrvanePage repository={repository} refreshVersion={1} />);
    await screen.findByText("1 selected");
  });

  it("starts the workspace of an imported realm without the last realm's selection, filters or dialogs, on the same tab", async () => {
    const first: RealmKey = { ...sampleRealm(), ownerId: "first", account: "First", origin: "import" };
    store.current!.writeOutside(realmKey(first), () => fullDocument(first));
    storeLocalRealm(first);
    try {
      await show({});
      const search = () => screen.getByRole("searchbox", { name: "Search items" }) as HTMLInputElement;
      fireEvent.click(screen.getByRole("button", { name: "Select visible" }));
      fireEvent.change(search(), { target: { value: "Sha" } });
      expect([screen.getByText("1 selected"), search().value]).toEqual([expect.anything(), "Sha"]);
      fireEvent.click(tab("Price checks")!);
      fireEvent.click(screen.getByRole("button", { name: "View saved check" }));
      expect(screen.getByRole("dialog", { name: "Price check: Shako" })).toBeTruthy();

      const realm: RealmKey = { ...sampleRealm(), ownerId: "second", account: "Second" };
      const file = new File([JSON.stringify(snapshot({ id: "second-1", realm }))], "stash.json", { type: "application/json" });
      fireEvent.change(screen.getByLabelText("Import snapshot"), { target: { files: [file] } });
      await screen.findByText(shownText(/Second · Season 14/));
      await screen.findByText("Source status");
      expect([screen.queryByRole("dialog"), tab("Price checks")!.getAttribute("aria-pressed")]).toEqual([null, "true"]);
      fireEvent.click(tab("Inventory")!);
      expect([screen.getByText(/^\d+ selected$/).textContent, search().value]).toEqual(["0 selected", ""]);
    } finally {
      localStorage.clear();
    }
  });

  it("shows an import as working until the imported realm's ledger is read", async () => {
    const realm: RealmKey = { ...sampleRealm(), ownerId: "importer", account: "Importer" };
    const importedKey = realmKey({ ...realm, origin: "import" });
    // The imported realm's ledger, once the import stored it, answers its new workspace only when the test says so.
    const answer = store.current!.holdLoad((key) => key === importedKey && store.current!.revision(key) > 0);
    try {
      render(<OrvanePage />);
      await screen.findByRole("button", { name: "Load sample stash" });
      // The tabs, which tell the work, and the parts below them render in the frames after the intro.
      await screen.findByText("You make the trade in-game.");
      const file = new File([JSON.stringify(snapshot({ id: "imported-1", realm }))], "stash.json", { type: "application/json" });
      fireEvent.change(screen.getByLabelText("Import snapshot"), { target: { files: [file] } });
      await screen.findByText(shownText(/Importer · Season 14/));
      await answer.reached;
      const importButton = () => screen.getByRole("button", { name: "Import snapshot" }) as HTMLButtonElement;
      expect([unavailable(importButton()), screen.queryByText("Working…") !== null]).toEqual([true, true]);
      answer.release();
      await screen.findByText("Ready when you are");
      expect([unavailable(importButton()), screen.getByText("Tracked items").nextSibling?.textContent]).toEqual([false, "1"]);
    } finally {
      localStorage.clear();
    }
  });
});
