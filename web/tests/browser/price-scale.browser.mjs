// The valuation summary and asking-price guide in Chromium with the page's style sheet: the chart's bands and
// points, then the evidence and rate disclosures opened. Pictures go to build/screenshots for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { withFixturePage } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");

export default async function priceScale({ page }) {
  await withFixturePage("price-scale", async (url) => {
    await page.setViewportSize({ width: 900, height: 900 });
    await page.goto(url);
    const guide = page.getByRole("region", { name: "Asking-price guide" });
    await guide.waitFor();
    mkdirSync(screenshots, { recursive: true });
    await page.locator(".ov-evidence").screenshot({ path: join(screenshots, "price-scale.png") });

    const points = page.locator(".ov-value-point");
    assert.equal(await points.count(), 5);
    const box = await page.locator(".ov-value-track").boundingBox();
    assert.ok(box && box.width > 200, "the track spans the guide");
    await points.first().click();
    assert.match(await page.getByRole("status").textContent(), /^Listing ask: 80 WSS/);
    await page.locator(".ov-value-rate summary").click();
    await page.locator(".ov-value-evidence summary").click();
    await page.locator(".ov-evidence").screenshot({ path: join(screenshots, "price-scale-open.png") });
  });
}
