// The built page's first screen: its script runs in stages and the workspace's parts come over a few
// frames, top down, each frame holding the settled screen's parts from its top; the settled screen
// holds the parts, counts and tabs the workspace has always opened with.
import assert from "node:assert/strict";
import { painted } from "./harness.mjs";

/** The workspace's parts as the page opens in local mode, top down: its intro and status, its counts, the inventory and what lies below. */
const FIRST_SCREEN = [
  "section.ov-intro",
  "div",
  "div.ov-import-actions",
  "div.ov-preview-note",
  "div.ov-realm",
  "details.ov-source-status",
  "section.ov-metrics",
  "div.ov-metric",
  "div.ov-metric",
  "div.ov-metric",
  "button.ov-metric",
  "p.ov-sr-only",
  "section.ov-panel.ov-inventory-panel",
  "div.ov-toolbar",
  "section.ov-inventory-controls",
  "div.ov-inventory-selection-bar",
  "p.ov-empty",
  "div.ov-table-footer",
  "section.ov-settings",
  "div",
  "form",
  "footer.ov-footer",
];

export default async function firstScreen({ page, origin }) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  // Notes the workspace's parts at every change from the document's start on.
  await page.addInitScript(() => {
    const parts = () =>
      [...document.querySelectorAll(".ov-content > *, .ov-content > section > *")].map(
        (part) => part.tagName.toLowerCase() + (part.className ? `.${part.className.split(" ").join(".")}` : ""),
      );
    globalThis.seenParts = [];
    new MutationObserver(() => globalThis.seenParts.push(parts())).observe(document, { childList: true, subtree: true });
  });
  await page.setViewportSize({ width: 1100, height: 760 });
  await page.goto(`${origin}/orvane.html`);
  await page.locator("footer.ov-footer").waitFor({ timeout: 15000 });
  await painted(page);

  const seen = await page.evaluate(() => globalThis.seenParts);
  const settled = seen.at(-1);
  assert.deepEqual(settled, FIRST_SCREEN);
  for (const frame of seen) assert.deepEqual(frame, settled.slice(0, frame.length));
  const counts = [...new Set(seen.map((frame) => frame.length))];
  assert.ok(counts.length > 2, `the parts came in ${counts.length} steps`);

  const metrics = await page.locator(".ov-metric").allTextContents();
  assert.deepEqual(metrics, ["Tracked items0", "First seen0", "Price checks0", "Threshold alerts0"]);
  const tabs = page.getByRole("navigation", { name: "Orvane views" }).getByRole("button");
  assert.deepEqual(await tabs.allTextContents(), ["Inventory", "Price checks", "History"]);
  assert.equal(await tabs.first().getAttribute("aria-pressed"), "true");
  assert.deepEqual(errors, []);
}
