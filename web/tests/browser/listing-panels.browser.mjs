// The listing queue and the listings of a live account view in Chromium with the page's style sheet:
// the countdown, a withdrawal through its confirmation, and focus back on the opener after a dismissal.
// Pictures go to build/screenshots for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { withFixturePage } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");

export default async function listingPanels({ page }) {
  await withFixturePage("listing-panels", async (url) => {
    await page.setViewportSize({ width: 1000, height: 900 });
    await page.goto(url);
    const queue = page.getByRole("region", { name: "Listing queue" });
    await queue.waitFor();
    mkdirSync(screenshots, { recursive: true });

    const countdown = page.locator(".ov-queue-countdown");
    const first = await countdown.textContent();
    assert.match(first, /^Next attempt in [78]s$/);
    await page.waitForFunction((seen) => document.querySelector(".ov-queue-countdown")?.textContent !== seen, first);
    assert.equal(await page.getByRole("article", { name: "War Traveler" }).getByText("Queue position 2").count(), 1);
    const shortcut = page.locator(".ov-queue-shortcut");
    assert.equal(await shortcut.textContent(), "Listing queuePending listings: 2");
    const corner = await shortcut.boundingBox();
    assert.ok(corner && corner.x + corner.width > 900 && corner.y + corner.height > 800, "the shortcut floats at the bottom right");
    await queue.screenshot({ path: join(screenshots, "listing-queue.png") });

    const listings = page.locator(".ov-listings-panel");
    const cards = listings.getByRole("article");
    assert.equal(await cards.count(), 3);
    assert.equal(await cards.nth(0).locator(".ov-badge").textContent(), "Sold · reported locally");
    assert.equal(await cards.nth(1).locator(".ov-badge.review").textContent(), "Outcome uncertain");
    assert.equal(await cards.nth(2).locator(".ov-badge").textContent(), "Listed · saved receipt");
    await listings.screenshot({ path: join(screenshots, "listings-panel.png") });

    const remove = cards.nth(2).getByRole("button", { name: "Delete listing" });
    await remove.click();
    const dialog = page.getByRole("dialog", { name: "Delete this listing?" });
    await dialog.waitFor();
    await page.screenshot({ path: join(screenshots, "listing-confirmation.png") });
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await remove.evaluate((element) => element === document.activeElement), true);

    await remove.click();
    await dialog.getByRole("button", { name: "Delete listing" }).click();
    assert.equal(await dialog.getByRole("button", { name: "Cancel" }).isDisabled(), true);
    await page.keyboard.press("Escape");
    assert.equal(await dialog.count(), 1, "the confirmation stays while the removal runs");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await cards.nth(2).locator(".ov-badge").textContent(), "Withdrawn");
  });
}
