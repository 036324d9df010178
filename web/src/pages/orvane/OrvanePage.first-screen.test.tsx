// The page's first screen comes in a few frames: the workspace's frame and counts before the tabs'
// contents and what lies below them. Once all have come it is the workspace as one render of all of
// it draws it, and no frame before shows a part it does not hold or in another order.
import { render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { RealmWorkspace } from "./components/workspace/RealmWorkspace";
import { createRepository } from "./lib/ledger/repository";
import { realmKey, type RealmKey } from "./lib/ledger/types";
import { FakeStore } from "./testing/fake-store";
import { fullDocument, item, sampleRealm } from "./testing/ledger-fixtures";
import { OrvanePage } from "./OrvanePage";

const ITEMS = ["Shako", "Arachnid Mesh", "Stone of Jordan"];

function storedLedger(realm: RealmKey, change: (ledger: Record<string, unknown>) => void = () => undefined): FakeStore {
  const store = new FakeStore();
  store.writeOutside(realmKey(realm), () => {
    const ledger = fullDocument(realm);
    ledger.inventory.items = ITEMS.map((name, index) => item({ id: `item-${index + 1}`, name }));
    change(ledger as unknown as Record<string, unknown>);
    return ledger;
  });
  return store;
}

/** The markup without the ids React makes for the labels, which count the renders before. */
const withoutIds = (html: string) => html.replace(/_r_[0-9a-z]+_/g, "id");

/** The parts of the workspace in the order they stand, each by its element and class. */
const parts = (content: Element) =>
  [...content.querySelectorAll(":scope > *, :scope > section > *")].map((part) => `${part.tagName.toLowerCase()}.${part.className}`);

/** The workspace drawn whole in one render, as the page drew it before its parts came by frames. */
async function wholeWorkspace(realm: RealmKey): Promise<string> {
  const { container, unmount } = render(
    <main className="orvane-app">
      <div className="ov-content">
        <RealmWorkspace
          repository={createRepository(storedLedger(realm), realm)}
          mode="local"
          owner={realm}
          tab="inventory"
          onTab={() => undefined}
          lastImported={false}
          onImported={() => undefined}
        />
      </div>
    </main>,
  );
  await screen.findByText("Source status");
  await screen.findByRole("checkbox", { name: "Select Shako" });
  const html = withoutIds(container.querySelector(".ov-content")!.innerHTML);
  unmount();
  return html;
}

describe("the page's first screen", () => {
  it("comes part by part, top down, into the workspace drawn whole: its counts, tabs and first rows", async () => {
    const realm = sampleRealm();
    const whole = await wholeWorkspace(realm);
    const { container } = render(<OrvanePage repository={createRepository(storedLedger(realm), realm)} />);
    const content = container.querySelector(".ov-content")!;
    const seen: string[][] = [];
    const watcher = new MutationObserver(() => seen.push(parts(content)));
    watcher.observe(content, { childList: true, subtree: true });
    await screen.findByText("You make the trade in-game.");
    await waitFor(() => expect(withoutIds(content.innerHTML)).toBe(whole));
    watcher.disconnect();

    const final = parts(content);
    // Each earlier frame holds the settled screen's parts from its top, as far as it goes.
    for (const frame of seen) expect(final.slice(0, frame.length)).toEqual(frame);
    expect(new Set(seen.map((frame) => frame.length)).size).toBeGreaterThan(2);
    const metrics = [...content.querySelectorAll(".ov-metric")].map((metric) => metric.textContent);
    expect(metrics).toEqual(["Tracked items3", "First seen0", "Price checks1", "Threshold alerts0"]);
    const tabs = within(screen.getByRole("navigation", { name: "Orvane views" })).getAllByRole("button");
    expect(tabs.map((tab) => [tab.textContent, tab.getAttribute("aria-pressed")])).toEqual([
      ["Inventory", "true"],
      ["Price checks", "false"],
      ["History", "false"],
    ]);
    const rows = screen.getAllByRole("checkbox", { name: /^Select (?!visible)/ });
    expect(rows.map((row) => row.getAttribute("aria-label"))).toEqual(expect.arrayContaining(ITEMS.map((name) => `Select ${name}`)));
  });

  it("shows nothing of a stored ledger that fails its check, in any frame, and writes nothing", async () => {
    const realm = sampleRealm();
    // A record the first screen does not show: the history's, with a key no record has.
    const store = storedLedger(realm, (ledger) => {
      ledger.history = [{ type: "baseline", itemId: "item-1", at: 1000, detail: "", note: "unchecked" }];
    });
    const revision = store.revision(realmKey(realm));
    const { container } = render(<OrvanePage repository={createRepository(store, realm)} />);
    const shown: string[] = [];
    const watcher = new MutationObserver(() => shown.push(container.textContent ?? ""));
    watcher.observe(container, { childList: true, subtree: true, characterData: true });
    await screen.findByRole("alert");
    await screen.findByText("You make the trade in-game.");
    watcher.disconnect();

    for (const name of ITEMS) expect(shown.filter((text) => text.includes(name))).toEqual([]);
    expect(shown.filter((text) => text.includes("Source status") || text.includes("Tracked items3"))).toEqual([]);
    expect(store.revision(realmKey(realm))).toBe(revision);
  });
});
