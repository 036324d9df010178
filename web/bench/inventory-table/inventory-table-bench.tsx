// Renders the inventory table of a large ledger and leaves the times on the page for the runner.
import "../../src/i18n";
import "../../src/pages/orvane/orvane-styles";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { InventoryTable } from "../../src/pages/orvane/components/inventory/InventoryTable";
import { filterInventory, DEFAULT_INVENTORY_FILTERS } from "../../src/pages/orvane/lib/workspace/inventory-filters";
import { emptyDocument } from "../../src/pages/orvane/lib/ledger/repository";
import type { Draft, InventoryItem, LedgerDocument, PriceEstimate, ValuationJob } from "../../src/pages/orvane/lib/ledger/types";
import { item } from "../../src/pages/orvane/testing/ledger-fixtures";

const ROWS = 2000;
const DAYS = 30;
const DAY_MS = 86_400_000;
const RUNS = 7;
const realm = { ownerId: "bench", account: "Trader", seasonId: "14", ladder: true, hardcore: false };
const BASES: readonly [string, string, string][] = [
  ["Shako", "uap", "unique"],
  ["Grim Loop", "rin", "rare"],
  ["Sacred Totem", "pa7", "unique"],
  ["Sample boots", "lbt", "set"],
];

/** A ledger of 2,000 items, each checked once a day for 30 days. */
function ledger(now: number): LedgerDocument {
  const ledgerDocument = emptyDocument(realm);
  ledgerDocument.inventory.sources = [{ id: "shared:1", status: "fresh", observedAt: now }];
  ledgerDocument.inventory.sourceWatermarks = { "shared:1": now };
  const items: Draft<InventoryItem>[] = [];
  const jobs: Draft<ValuationJob>[] = [];
  const valuations: Draft<LedgerDocument>["valuations"] = [];
  for (let i = 0; i < ROWS; i += 1) {
    const [name, baseCode, quality] = BASES[i % BASES.length]!;
    items.push(
      item({
        id: `item-${i}`,
        hash: `h${i}`,
        name: `${name} ${i}`,
        baseCode,
        location: `Shared ${1 + (i % 12)} · ${i % 10},${i % 7}`,
        attributes: { quality, modifiers: [{ name: "strength", values: [i % 30] }] },
        firstSeenAt: 0,
        lastSeenAt: now,
        lastSnapshotId: "s",
      }),
    );
  }
  for (let day = DAYS; day >= 1; day -= 1) {
    for (let i = 0; i < ROWS; i += 1) {
      const id = `job-${day}-${i}`;
      const estimate: Draft<PriceEstimate> = {
        status: "priced",
        low: 0.1 + (i % 9) / 10,
        high: 0.2 + (i % 9) / 10,
        currency: "HR",
        confidence: "sufficient",
        samples: 24,
        fetchedAt: now - day * DAY_MS + 1,
        source: "sample",
        window: "current-season",
        reasons: ["Demonstration data"],
        comparableUrls: [],
      };
      const request = { jobId: id, realm, itemId: `item-${i}`, revision: 1, config: { source: "sample", window: "current-season" } };
      jobs.push({ id, request, state: "succeeded", createdAt: now - day * DAY_MS, snapshotId: "s", estimate });
      valuations.push({ jobId: id, itemId: `item-${i}`, revision: 1, estimate });
    }
  }
  ledgerDocument.inventory.items = items;
  ledgerDocument.jobs = jobs;
  ledgerDocument.valuations = valuations;
  return ledgerDocument;
}

/** The same number of rows with about as many elements each, for scale on a busy machine. */
function BareTable() {
  return (
    <table>
      <tbody>
        {Array.from({ length: ROWS }, (_, row) => (
          <tr key={row}>
            {Array.from({ length: 6 }, (_, cell) => (
              <td key={cell}>
                <span>{row}</span>
                <small>a</small>
                <small>b</small>
                <button type="button">c</button>
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

const container = document.getElementById("root")!;
const times: number[] = [];
const filterTimes: number[] = [];
const bareTimes: number[] = [];
const base = ledger(Date.now());
// Table and bare table take turns, so that both see the same load of the machine.
for (let run = 0; run < RUNS; run += 1) {
  // A fresh document each run, as after every reload: no index is carried over.
  const ledgerCopy = structuredClone(base);
  const root = createRoot(container);
  const started = performance.now();
  const visibleItems = filterInventory(ledgerCopy, DEFAULT_INVENTORY_FILTERS, []);
  filterTimes.push(performance.now() - started);
  flushSync(() => {
    root.render(
      <InventoryTable
        ledger={ledgerCopy}
        visibleItems={visibleItems}
        selected={[]}
        onSelect={() => undefined}
        onPriceCheck={() => undefined}
        onInspectPrice={() => undefined}
      />,
    );
  });
  times.push(performance.now() - started);
  root.unmount();

  const holder = document.createElement("div");
  document.body.append(holder);
  const bareRoot = createRoot(holder);
  const bareStarted = performance.now();
  flushSync(() => bareRoot.render(<BareTable />));
  bareTimes.push(performance.now() - bareStarted);
  bareRoot.unmount();
  holder.remove();
}
// A render of the page that changes one row, as a click on a row's checkbox does: the other rows are left alone.
const kept = structuredClone(base);
const keptRoot = createRoot(container);
const keptItems = filterInventory(kept, DEFAULT_INVENTORY_FILTERS, []);
const table = (selected: string[]) => (
  <InventoryTable
    ledger={kept}
    visibleItems={keptItems}
    selected={selected}
    onSelect={() => undefined}
    onPriceCheck={() => undefined}
    onInspectPrice={() => undefined}
  />
);
flushSync(() => keptRoot.render(table([])));
const rerenderTimes: number[] = [];
for (let run = 0; run < RUNS; run += 1) {
  const started = performance.now();
  flushSync(() => keptRoot.render(table(run % 2 === 0 ? [keptItems[0]!.id] : [])));
  rerenderTimes.push(performance.now() - started);
}
const rows = container.querySelectorAll("tbody tr").length;
(globalThis as { benchResult?: unknown }).benchResult = { rows, valuations: ROWS * DAYS, times, filterTimes, bareTimes, rerenderTimes };
