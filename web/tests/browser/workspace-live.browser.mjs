// The workspace in live mode over a fake connection and a listing provider that only queues: the
// listing dialog from a row and from a saved check, the listing queue it fills, and the listings tab
// with its confirmation, each opened and closed through the page; nothing is fetched from outside.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildWindowTestPage, pictures, serveFolder } from "./harness.mjs";

export default async function workspaceLive({ page }) {
  const out = mkdtempSync(join(tmpdir(), "workspace-live-"));
  try {
    await buildWindowTestPage("workspace", out);
    const server = await serveFolder(out);
    try {
      await walk(page, server.origin);
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

async function walk(page, origin) {
  const errors = [];
  const outside = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("request", (request) => {
    if (!request.url().startsWith(origin)) outside.push(request.url());
  });
  const tab = (name) => page.getByRole("navigation", { name: "Orvane views" }).getByRole("button", { name });
  const row = (name) => page.locator("tbody tr", { hasText: name });
  const listingDialog = page.getByRole("dialog", { name: "Review market listing" });
  const queue = page.getByRole("region", { name: "Listing queue" });

  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html?live`);
  await page.locator(".ov-source-status").waitFor({ timeout: 15000 });

  assert.equal(await page.locator(".ov-header .ov-badge").textContent(), "● Manual market actions");
  assert.equal(await page.getByRole("region", { name: "Connect your real stash" }).getByRole("button", { name: "Refresh shared stash" }).count(), 1);
  assert.equal(await page.locator(".ov-realm > span").first().textContent(), "● Northwind · Season 14 · Softcore · Ladder");
  // The balances stand below the tabs, which come in the frames after the status.
  await page.locator(".ov-balances strong").first().waitFor();
  assert.deepEqual(await page.locator(".ov-balances strong").allTextContents(), ["125,000", "3"]);
  assert.equal(await page.locator(".ov-import-actions").count(), 0);
  assert.equal(await page.locator(".ov-alert").count(), 0);
  assert.equal(await queue.count(), 0);
  await pictures(page, "workspace-live");

  // A row's listing action opens the dialog; queueing closes it and shows the queue panel.
  await row("Harlequin Crest").getByRole("button", { name: "Review listing" }).click();
  await listingDialog.waitFor();
  await pictures(page, "listing-dialog", { dialog: listingDialog });
  await listingDialog.getByRole("button", { name: "Queue listing" }).click();
  await listingDialog.waitFor({ state: "detached" });
  await queue.waitFor();
  const entry = queue.getByRole("article", { name: "Harlequin Crest" });
  assert.equal(await entry.getByRole("status").textContent(), "Queued");
  assert.match(await queue.locator(".ov-queue-countdown").textContent(), /^Next attempt in \d+s$/);
  await pictures(page, "listing-queue", { scrollTo: queue });

  // Opened again for the queued item, the dialog says so; Escape closes it.
  await row("Harlequin Crest").getByRole("button", { name: "Review listing" }).click();
  await listingDialog.getByText("This item is already in the listing queue.").waitFor();
  await page.keyboard.press("Escape");
  await listingDialog.waitFor({ state: "detached" });

  // The queue panel goes once its only entry is cancelled and dismissed.
  await entry.getByRole("button", { name: "Cancel" }).click();
  await entry.getByRole("status").filter({ hasText: "Cancelled" }).waitFor();
  await entry.getByRole("button", { name: "Dismiss" }).click();
  await queue.waitFor({ state: "detached" });

  // A saved check offers the listing dialog in its place.
  await row("Harlequin Crest").getByRole("button", { name: "View saved price check for Harlequin Crest" }).click();
  const result = page.getByRole("dialog", { name: "Harlequin Crest" });
  await result.waitFor();
  await result.getByRole("button", { name: "Review listing" }).click();
  await listingDialog.waitFor();
  assert.equal(await result.count(), 0);
  await listingDialog.getByRole("button", { name: "Close preview" }).click();
  await listingDialog.waitFor({ state: "detached" });

  // A listed item's row leads to the listings tab, whose confirmation opens and closes over it.
  await row("Stone of Jordan").getByRole("button", { name: "Manage listing" }).click();
  assert.equal(await tab("Listings").getAttribute("aria-pressed"), "true");
  const card = page.locator(".ov-listings-panel").getByRole("article");
  assert.equal(await card.count(), 1);
  const remove = card.getByRole("button", { name: "Delete listing" });
  await remove.click();
  const confirmation = page.getByRole("dialog", { name: "Delete this listing?" });
  await confirmation.waitFor();
  await pictures(page, "listing-confirmation", { dialog: confirmation });
  await confirmation.getByRole("button", { name: "Cancel" }).click();
  await confirmation.waitFor({ state: "detached" });
  await page.waitForFunction((element) => element === document.activeElement, await remove.elementHandle(), { timeout: 5000 });
  await pictures(page, "listings-tab", { scrollTo: page.locator(".ov-listings-panel") });
  await tab("Inventory").click();
  assert.equal(await page.locator(".ov-listings-panel").count(), 0);

  assert.deepEqual(outside, [], "nothing is fetched from outside the page's origin");
  assert.deepEqual(errors, []);
}
