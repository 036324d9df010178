// The price result dialog in Chromium with the page's style sheet, opened from a local ledger's item: its sections,
// where focus goes, a refused listing opening (the error line stays), and Escape handing focus back to the item.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { withFixturePage } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");
const LINK_ERROR = "The listing could not be opened in your browser.";

const texts = (locator) => locator.evaluateAll((nodes) => nodes.map((node) => node.textContent));

export default async function priceResult({ page }) {
  await withFixturePage("price-result", async (url) => {
    await page.setViewportSize({ width: 1000, height: 900 });
    await page.goto(url);
    const opener = page.getByRole("button", { name: "Harlequin Crest" });
    await opener.focus();
    await page.keyboard.press("Enter");

    const dialog = page.getByRole("dialog", { name: "Price check: Harlequin Crest" });
    await dialog.waitFor();
    assert.equal(await dialog.evaluate((node) => node.parentElement === document.body && !document.querySelector("main").contains(node)), true);
    assert.ok(await page.locator(".ov-price-backdrop").isVisible());
    assert.equal(await dialog.evaluate((node) => node.contains(document.activeElement)), true, "focus moves into the dialog");

    assert.ok(await dialog.getByText("Saved result · This evidence stays on your computer.", { exact: false }).isVisible());
    assert.ok(await dialog.getByRole("region", { name: "Asking-price guide" }).isVisible());
    assert.deepEqual(await texts(dialog.locator(".ov-affix-evidence li")), ["+2 to All Skills"]);
    assert.deepEqual(await texts(dialog.locator(".ov-price-summary strong")), ["6", "5", "6 / 40"]);
    assert.ok(await dialog.getByRole("region", { name: "Corrupt or sell?" }).isVisible());
    assert.equal(await dialog.locator(".ov-market-groups > section").count(), 3);
    const rolls = dialog.locator(".ov-roll-breakdown");
    assert.equal(await rolls.getAttribute("open"), null);
    const summaries = await texts(dialog.locator(".ov-comparables > details > summary"));
    assert.equal(summaries.length, 6);
    assert.match(summaries[0], /^● 11 WSS.*Used for estimate/);
    assert.match(summaries[1], /^● 10 WSS.*Used for estimate/);
    assert.match(summaries[2], /^● 12 WSS.*Used for estimate/);
    assert.match(summaries[4], /^30 WSS.*Context only.*Sockets 2$/);
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: join(screenshots, "price-result.png") });

    // Focus stays inside: tabbing round the whole dialog never reaches the item behind it.
    for (let step = 0; step < 40; step += 1) {
      await page.keyboard.press("Tab");
      assert.equal(await dialog.evaluate((node) => node.contains(document.activeElement)), true, `focus left the dialog after ${step + 1} tabs`);
    }

    const listings = dialog.locator(".ov-comparables > details");
    await listings.nth(1).locator("summary").click();
    await listings.nth(1).getByRole("table", { name: "Differences from your item" }).waitFor();
    await listings.nth(1).getByRole("link", { name: "Open listing on Zarn" }).click();
    const alert = dialog.getByRole("alert");
    await alert.waitFor();
    assert.equal(await alert.textContent(), LINK_ERROR);
    await listings.nth(0).locator("summary").click();
    await listings.nth(0).getByRole("link", { name: "Open listing on Zarn" }).click();
    await page.waitForTimeout(100);
    assert.equal(await dialog.getByRole("alert").count(), 1, "one error line however often an opening fails");
    assert.equal(await alert.evaluate((node) => node.previousElementSibling?.className), "ov-comparables");
    assert.equal(page.context().pages().length, 1, "inside the host no tab opens");

    await listings.nth(2).locator("summary").click();
    assert.equal(await listings.nth(2).getByRole("link").count(), 0, "an address off the site stays text");
    assert.ok(await listings.nth(2).getByText("https://elsewhere.example/listing/c3").isVisible());
    await dialog.screenshot({ path: join(screenshots, "price-result-listings.png") });
    await alert.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(screenshots, "price-result-error.png") });

    await rolls.locator("summary").click();
    assert.deepEqual(await texts(rolls.locator("section > small")), ["Your roll: 80 · [60–100]"]);
    await rolls.screenshot({ path: join(screenshots, "price-result-rolls.png") });

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.waitForFunction(() => document.activeElement?.textContent === "Harlequin Crest");
  });
}
