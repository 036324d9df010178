// The built page starts in local mode outside the host and loads the built-in samples in order.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const screenshots = resolve(dirname(fileURLToPath(import.meta.url)), "../../../build/screenshots");

export default async function pageStarts({ page, origin }) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.setViewportSize({ width: 1100, height: 760 });
  await page.goto(`${origin}/orvane.html`);
  await page.waitForSelector("main.orvane-app", { timeout: 15000 });
  assert.equal(await page.title(), "Zarn Orvane · Local preview");
  assert.equal(await page.locator("h1").textContent(), "Orvane");
  assert.equal(await page.locator(".ov-header .ov-badge").textContent(), "● Local preview");

  const sample = page.getByRole("button", { name: "Load sample stash" });
  await sample.click();
  await page.getByRole("button", { name: "Next sample snapshot" }).click();
  await page.getByRole("button", { name: "Next sample snapshot" }).click();
  const done = page.getByRole("button", { name: "Sample sequence complete" });
  await done.waitFor({ timeout: 15000 });
  assert.equal(await done.isDisabled(), true);

  // A real row shows its shipped thumbnail, and a demonstration check prices it.
  const totem = page.locator("tr", { hasText: "Sacred Totem" });
  const thumbnail = totem.locator("img.ov-inspect-thumbnail");
  await thumbnail.waitFor();
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await thumbnail.elementHandle());
  assert.match(new URL(await thumbnail.evaluate((img) => img.src)).pathname, /^\/orvane-items\/[a-z0-9_]+\.png$/);
  await totem.getByRole("button", { name: "Price check Sacred Totem" }).click();
  await totem.locator(".ov-badge.success", { hasText: "Checked" }).waitFor({ timeout: 15000 });
  assert.equal(await totem.locator(".ov-estimate > :not(.ov-reserved) .ov-price").textContent(), "0.12–0.18 HR");
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: join(screenshots, "page-samples-chromium.png"), fullPage: true });
  assert.deepEqual(errors, []);
}
