// A stash of 2,000 items: the table renders only the rows near the viewport, yet every row is reached
// by scrolling and by Tab in order, with the focus in view and clear of the sticky selection bar,
// and the selection bar counts them all.
import assert from "node:assert/strict";
import { painted } from "./harness.mjs";

const COUNT = 2000;
/** How far the footer of a short tab starts above the view in the tab switch below. */
const FOOTER_ABOVE_VIEW_PX = 5;
const observedAt = Date.UTC(2026, 11, 3);

const label = (index) => `Select Ring ${String(index).padStart(4, "0")}`;

/** A snapshot file of an account of its own with COUNT rings, each named after its place. */
function stashFile() {
  const items = Array.from({ length: COUNT }, (_, index) => ({
    hash: `ring-${index}`,
    name: `Ring ${String(index).padStart(4, "0")}`,
    baseCode: "rin",
    sourceId: "shared:1",
    location: `Shared ${1 + Math.floor(index / 100)} · ${1 + (index % 10)},${1 + (Math.floor(index / 10) % 10)}`,
    quantity: 1,
    attributes: { quality: "rare", modifiers: [] },
    raw: {},
  }));
  const snapshot = {
    version: 1,
    id: "long-stash",
    realm: { ownerId: "long", account: "LongStash", seasonId: "14", ladder: true, hardcore: false },
    observedAt,
    sources: [{ id: "shared:1", status: "fresh", observedAt }],
    items,
    currency: [],
  };
  return { name: "long-stash.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(snapshot)) };
}

/** What the table holds: its item rows (by the name their checkbox is labelled with) and its gaps. */
const tableRows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".ov-table tbody > tr")].map((tr) => tr.querySelector("input[type=checkbox]")?.getAttribute("aria-label") ?? "gap"),
  );

/**
 * The focused row checkbox by its label, with whether its row is the table's first; null for other
 * focus. Whatever holds the focus in the table must be in view, below the sticky selection bar.
 */
const focusedBox = (page) =>
  page.evaluate(() => {
    const focused = document.activeElement;
    if (focused?.closest(".ov-table tbody")) {
      const place = focused.getBoundingClientRect();
      const bar = document.querySelector(".ov-inventory-selection-bar").getBoundingClientRect();
      const label = focused.getAttribute("aria-label");
      if (place.top < bar.bottom - 1 || place.bottom > innerHeight + 1)
        throw new Error(`${label} at ${place.top}..${place.bottom}, the bar ends at ${bar.bottom}`);
    }
    if (!(focused instanceof HTMLInputElement) || focused.type !== "checkbox") return null;
    const row = focused.closest("tr");
    return { label: focused.getAttribute("aria-label"), first: row === row.parentElement.firstElementChild };
  });

async function tabToNextBox(page, key = "Tab") {
  for (let presses = 0; presses < 10; presses += 1) {
    await page.keyboard.press(key);
    const box = await focusedBox(page);
    if (box) return box;
  }
  throw new Error(`no row checkbox reached by ${key}`);
}

export default async function longStash({ page, origin }) {
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.getByRole("button", { name: "Load sample stash" }).waitFor();
  await page.locator('input[type="file"]').setInputFiles(stashFile());
  await page.getByText(`${COUNT} of ${COUNT} items`).waitFor({ timeout: 30000 });

  // Only the rows near the viewport, the first and the last are in the page, with gaps between.
  const rendered = await tableRows(page);
  const itemRows = rendered.filter((row) => row !== "gap");
  assert.ok(itemRows.length < 100, `${itemRows.length} rows rendered`);
  assert.equal(rendered.at(-1), label(COUNT - 1));
  assert.ok(rendered.includes("gap"));

  // Wherever the page is scrolled to, the middle of the viewport shows an item row.
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  for (const share of [0.25, 0.5, 0.75, 1]) {
    await page.evaluate((top) => window.scrollTo(0, top), height * share);
    await page.waitForFunction(
      () => {
        const table = document.querySelector(".ov-table").getBoundingClientRect();
        const hit = document.elementFromPoint(table.left + table.width / 2, Math.min(window.innerHeight / 2, table.bottom - 5));
        return hit?.closest("tr")?.querySelector("input[type=checkbox]") != null;
      },
      undefined,
      { timeout: 5000 },
    );
  }

  // Tab from the selection bar, scrolled to the middle, reaches the first row as in a full table.
  await page.evaluate((top) => window.scrollTo(0, top), height / 2);
  await page.getByRole("button", { name: "Select visible" }).focus();
  const first = await tabToNextBox(page);
  assert.deepEqual([first.label, first.first], [label(0), true]);

  // From the first row, Tab steps through every row in order, well past those rendered at first.
  const STEPS = 60;
  for (let step = 1; step <= STEPS; step += 1) {
    assert.equal((await tabToNextBox(page)).label, label(step));
  }
  assert.ok(!itemRows.includes(label(STEPS)), `${label(STEPS)} was not rendered at first`);
  // Back up the table, each row comes out from under the sticky selection bar.
  for (let step = STEPS - 1; step >= STEPS - 30; step -= 1) {
    assert.equal((await tabToNextBox(page, "Shift+Tab")).label, label(step));
  }

  // Tabs chosen with no pointer and no focus, as assistive technology activates them, with the tab
  // bar out of sight and the view where the shorter Price checks tab shows its footer: there and
  // back, the view stays where it was instead of following the footer to the table's end.
  const chooseTab = async (name) => {
    await page.evaluate((tab) => [...document.querySelectorAll(".ov-toolbar nav button")].find((button) => button.textContent === tab).click(), name);
    await painted(page);
  };
  await chooseTab("Price checks");
  const footerTop = await page.evaluate(() => document.querySelector(".ov-footer").getBoundingClientRect().top + window.scrollY);
  await chooseTab("Inventory");
  const viewTop = Math.round(footerTop) + FOOTER_ABOVE_VIEW_PX;
  await page.evaluate((top) => window.scrollTo({ top, behavior: "instant" }), viewTop);
  await painted(page);
  await chooseTab("Price checks");
  await chooseTab("Inventory");
  await page.getByText(`${COUNT} of ${COUNT} items`).waitFor();
  assert.equal(await page.evaluate(() => Math.round(window.scrollY)), viewTop);

  // The selection bar counts every row, selected ones included.
  await page.getByRole("button", { name: "Select visible" }).click();
  await page.getByText(`${COUNT} selected`).waitFor();
}
