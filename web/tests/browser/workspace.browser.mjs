// The whole workspace in local mode: samples, import, price checks, tabs, threshold and its layout.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { pictures } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const samples = JSON.parse(readFileSync(resolve(here, "../../src/pages/orvane/fixtures/session.json"), "utf8"));

const metric = (page, label) => page.locator(".ov-metric", { hasText: label }).locator("strong");
/** Opens the threshold alerts' list from their count. */
async function openAlerts(page) {
  await page.getByRole("button", { name: /^Threshold alerts/ }).click();
  await page.locator(".ov-alert").waitFor();
}
/** The four counts' cards at each width: one height, and the label at one place in each. */
async function cardsAlike(page, what) {
  for (const width of [1400, 1100, 560, 520, 480]) {
    await page.setViewportSize({ width, height: 900 });
    const cards = await page.$$eval(".ov-metric", (all) =>
      all.map((card) => {
        const box = card.getBoundingClientRect();
        const label = card.firstElementChild.getBoundingClientRect();
        return { height: box.height, label: [label.left - box.left, label.top - box.top] };
      }),
    );
    assert.equal(cards.length, 4);
    for (const card of cards.slice(1)) assert.deepEqual(card, cards[0], `the counts' cards alike at ${width} px, ${what}`);
  }
  await page.setViewportSize({ width: 1100, height: 900 });
}
const jsonFile = (name, value) => ({ name, mimeType: "application/json", buffer: Buffer.from(typeof value === "string" ? value : JSON.stringify(value)) });

export default async function workspace({ page, origin }) {
  const tab = (name) => page.getByRole("navigation", { name: "Orvane views" }).getByRole("button", { name });
  const errors = [];
  const outside = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("request", (request) => {
    if (!request.url().startsWith(origin) && !request.url().startsWith("data:")) outside.push(request.url());
  });
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.waitForSelector("main.orvane-app", { timeout: 15000 });

  // A first start: the demo realm, nothing loaded.
  assert.equal(await page.locator(".ov-realm > span").first().textContent(), "● sample · Season 14 · Softcore · Ladder");
  assert.equal(await page.locator(".ov-realm > span").nth(1).textContent(), "Last snapshot —");
  assert.equal(await page.locator(".ov-preview-note small").textContent(), "Browser preview · resets on reload");
  for (const label of ["Tracked items", "First seen", "Price checks", "Threshold alerts"]) assert.equal(await metric(page, label).textContent(), "0");
  assert.equal(await page.getByRole("status").filter({ hasText: "above your threshold" }).count(), 0);
  assert.equal(await page.locator(".ov-settings small").textContent(), "Current threshold: 0.1 HR");
  await cardsAlike(page, "with no alert");

  // The three samples, in order.
  await page.getByRole("button", { name: "Load sample stash" }).click();
  await page.getByRole("button", { name: "Next sample snapshot" }).waitFor();
  const tracked = Number(await metric(page, "Tracked items").textContent());
  assert.ok(tracked > 0);
  assert.notEqual(await page.locator(".ov-realm > span").nth(1).textContent(), "Last snapshot —");
  await page.getByRole("button", { name: "Next sample snapshot" }).click();
  await page.getByRole("button", { name: "Next sample snapshot" }).click();
  const done = page.getByRole("button", { name: "Sample sequence complete" });
  await done.waitFor();
  assert.equal(await done.isDisabled(), true);
  assert.ok(Number(await metric(page, "First seen").textContent()) > 0);
  await page.locator(".ov-balances").waitFor();
  assert.ok((await page.locator(".ov-balances > div > div").count()) > 0);
  await page.locator(".ov-source-status summary").click();
  assert.match(await page.locator(".ov-source-status p").first().textContent(), / · (Fresh|Stale|Read failed) · Last successful read: /);

  // A demonstration check raises an alert above the default threshold.
  const rows = page.locator("tbody tr");
  await rows.first().getByRole("checkbox").check();
  await page.getByRole("button", { name: "Price check selected" }).click();
  await metric(page, "Threshold alerts").filter({ hasText: /^1/ }).waitFor({ timeout: 15000 });
  assert.equal(await metric(page, "Price checks").textContent(), "1");
  assert.equal(await page.getByRole("status").filter({ hasText: "1 above your threshold · Review before listing." }).count(), 1);
  await cardsAlike(page, "with an alert to open");
  // The alerts open from their count, over the page.
  await openAlerts(page);
  assert.match(await page.locator(".ov-alert").textContent(), /^1 above your threshold · Review before listing\.Review /);
  await page.keyboard.press("Escape");
  await page.locator(".ov-alert").waitFor({ state: "detached" });

  // The checks and history tabs, pressed one at a time.
  await tab("Price checks").click();
  assert.equal(await tab("Price checks").getAttribute("aria-pressed"), "true");
  assert.equal(await tab("Inventory").getAttribute("aria-pressed"), "false");
  assert.equal(await page.locator(".ov-list article").count(), 1);
  assert.match(await page.locator(".ov-list article .ov-badge").textContent(), /\S/);
  await tab("History").click();
  assert.ok((await page.locator(".ov-list article").count()) >= tracked);
  await tab("Inventory").click();

  await pictures(page, "workspace");

  // The alert opens the local draft, which saves into the history.
  await openAlerts(page);
  await page.getByRole("button", { name: "Review Sacred Totem" }).click();
  const draft = page.getByRole("region", { name: "Listing preview" });
  await draft.waitFor();
  await pictures(page, "draft", { scrollTo: draft });
  await draft.getByRole("button", { name: "Save local draft" }).click();
  await draft.waitFor({ state: "detached" }).catch(() => undefined);
  await openAlerts(page);
  await page.getByRole("button", { name: "Review Sacred Totem" }).click();
  await draft.waitFor();
  await draft.getByRole("button", { name: "Close preview" }).click();
  await draft.waitFor({ state: "detached" });
  await tab("History").click();
  await page.locator(".ov-list article", { hasText: "Local listing draft" }).first().waitFor();
  await tab("Inventory").click();

  // A rare item's price check asks for its affixes first, in a dialog over the page.
  await page.getByRole("button", { name: "Price check Rare ring" }).click();
  const affixes = page.getByRole("dialog", { name: "Choose search affixes: Rare ring" });
  await affixes.waitFor();
  await pictures(page, "affix-dialog", { dialog: affixes });
  await page.keyboard.press("Escape");
  await affixes.waitFor({ state: "detached" });

  // A saved check opens from its row and from the checks tab, explained from the ledger alone.
  await page.locator("tr", { hasText: "Sacred Totem" }).getByRole("button", { name: "View saved price check for Sacred Totem" }).click();
  const result = page.getByRole("dialog");
  await result.waitFor();
  await pictures(page, "price-result", { dialog: result });
  await page.keyboard.press("Escape");
  await result.waitFor({ state: "detached" });
  await tab("Price checks").click();
  await page.locator(".ov-list").getByRole("button", { name: "View saved check" }).click();
  await result.waitFor();
  await page.keyboard.press("Escape");
  await result.waitFor({ state: "detached" });
  await tab("Inventory").click();

  // A raised threshold hides the alert raised under the previous one.
  await page.locator("#ov-threshold").fill("50");
  await page.getByRole("button", { name: "Apply" }).click();
  await page.locator(".ov-settings small", { hasText: "Current threshold: 50 HR" }).waitFor();
  assert.equal(await metric(page, "Threshold alerts").textContent(), "0");
  await page.getByRole("combobox", { name: "Currency" }).selectOption("WSS");
  await page.getByRole("button", { name: "Apply" }).click();
  await page.locator(".ov-settings .ov-notice", { hasText: "no current conversion rate" }).waitFor();

  // Import: a file of another account opens its own ledger; a bad file and a huge one change nothing.
  const input = page.locator('input[type="file"]');
  // A sparse file on disk: the browser reads it by path, so nothing large passes through the driver.
  const folder = mkdtempSync(join(tmpdir(), "orvane-import-"));
  const huge = join(folder, "huge.json");
  writeFileSync(huge, "");
  truncateSync(huge, 30 * 1024 * 1024 + 1);
  const imported = { ...samples[0], id: "imported-1", realm: { ...samples[0].realm, account: "Imported" } };
  for (const [file, message] of [
    [jsonFile("bad.json", "{ not json"), /JSON/],
    [huge, /^Snapshot exceeds 10 MB$/],
  ]) {
    await input.setInputFiles(file);
    await page.getByRole("alert").filter({ hasText: message }).waitFor();
    assert.match(await page.locator(".ov-realm > span").first().textContent(), /^● sample /);
  }
  rmSync(folder, { recursive: true });
  await input.setInputFiles(jsonFile("stash.json", imported));
  await page.locator(".ov-realm > span", { hasText: "● Imported · Season 14" }).waitFor();
  assert.equal(await page.getByRole("button", { name: /sample/i }).count(), 0);
  assert.equal(await metric(page, "Price checks").textContent(), "0");
  assert.equal(await page.getByRole("alert").count(), 0);
  const importedCount = metric(page, "Tracked items").filter({ hasText: new RegExp(`^${imported.items.length}$`) });
  await importedCount.waitFor();
  // The same file again changes nothing.
  await input.setInputFiles(jsonFile("stash.json", imported));
  await page.locator(".ov-import-actions button.ov-primary:not([aria-disabled=true])").waitFor();
  await importedCount.waitFor();
  assert.equal(await page.getByRole("alert").count(), 0);

  assert.deepEqual(outside, [], "nothing is fetched from outside the page's origin");
  assert.deepEqual(errors, []);
}
