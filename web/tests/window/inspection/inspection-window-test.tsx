// The item inspection frame over a fixture item, on a page taller than the window. Inside the real
// window it opens the frame by focusing the trigger, checks the frame and the trigger's picture (a
// file of the page's asset table) and reports through the window host's test_report command; in a
// browser the browser test drives it.
import { createRoot } from "react-dom/client";
import "../../../src/pages/orvane/orvane-styles";
import { invoke, isInsideHost } from "../../../src/host/host";
import { ItemInspection } from "../../../src/pages/orvane/components/inventory/ItemInspection";
import type { InventoryItem } from "../../../src/pages/orvane/lib/ledger/types";
import { item } from "../../../src/pages/orvane/testing/ledger-fixtures";

const line = (name: string, values: number[], label: string, priority: number, range?: [number, number]) => ({
  name,
  values,
  label,
  priority,
  ...(range ? { min: range[0], max: range[1] } : {}),
});

const fixture: InventoryItem = item({
  name: "Grim Fang",
  sourceId: "zarn:shared",
  firstSeenAt: 0,
  lastSeenAt: 0,
  lastSnapshotId: "s1",
  attributes: { quality: "rare", level: 85, sockets: 1, modifiers: [] },
  raw: {
    base: { name: "Shako" },
    defense: { total: 141 },
    durability: { current: 12, maximum: 24 },
    requirements: { strength: 50, level: 62 },
    socket_count: 1,
    socketed: [{ name: "Ral Rune", modifiers: [line("fireresist", [30], "Fire Resist +30%", 1)] }],
    modifiers: [
      line("item_allskills", [2], "+2 to All Skills", 10, [1, 2]),
      line("item_fastercastrate", [19], "+19% Faster Cast Rate", 9, [10, 20]),
      line("maxhp", [38], "+38 to Life", 8, [20, 40]),
      line("item_magicbonus", [25], "25% Better Chance of Getting Magic Items", 7, [10, 25]),
      line("fireresist", [45], "Fire Resist +45%", 6),
      line("coldresist", [20], "Cold Resist +20%", 5, [10, 30]),
      line("lightresist", [18], "Lightning Resist +18%", 4, [10, 30]),
      line("poisonresist", [22], "Poison Resist +22%", 3, [10, 30]),
    ],
  },
});

function Fixture() {
  return (
    <main className="orvane-app" id="page" style={{ minHeight: "300vh", padding: 24 }}>
      <p>Item inspection fixture</p>
      <div className="ov-item" id="row" style={{ marginTop: 120 }}>
        <ItemInspection item={fixture} />
        <div>
          <strong>Grim Fang</strong>
          <small>Shako · rare</small>
        </div>
      </div>
      <button id="elsewhere">Elsewhere</button>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(<Fixture />);

async function checkInWindow(): Promise<string[]> {
  const failures: string[] = [];
  const trigger = await waitFor(() => document.querySelector<HTMLButtonElement>(".ov-inspect-trigger"));
  const picture = trigger?.querySelector("img");
  if (!trigger || !picture) return ["no trigger with a picture"];
  await waitFor(() => (picture.complete ? true : null));
  if (picture.naturalWidth === 0) failures.push(`picture ${picture.getAttribute("src")} did not load`);
  trigger.focus();
  const frame = await waitFor(() => document.querySelector<HTMLElement>(".ov-item-inspection"));
  if (!frame) return [...failures, "the frame did not open"];
  if (frame.getAttribute("aria-label") !== "Grim Fang item details") failures.push(`frame named ${frame.getAttribute("aria-label")}`);
  const roll = frame.querySelector(".ov-inspect-roll.near-max")?.textContent;
  if (roll !== "38") failures.push(`near-max roll ${roll}`);
  if (getComputedStyle(frame).position !== "fixed") failures.push("the frame is not styled");
  return failures;
}

/** Polls for at most ten seconds. */
async function waitFor<T>(find: () => T | null): Promise<T | null> {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    const found = find();
    if (found) return found;
    await new Promise((done) => setTimeout(done, 100));
  }
  return null;
}

if (isInsideHost()) {
  void checkInWindow().then((failures) => requestAnimationFrame(() => requestAnimationFrame(() => void invoke("test_report", { failures }))));
}
