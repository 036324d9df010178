// The valuation summary and asking-price guide in Chromium with the page's style sheet: the chart's bands and
// points, then the evidence and rate disclosures opened. Pictures go to build/screenshots for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { serveFolder } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");

export default async function priceScale({ page }) {
  const out = mkdtempSync(join(tmpdir(), "price-scale-"));
  try {
    await build({
      configFile: join(web, "vite.config.ts"),
      root: web,
      logLevel: "silent",
      build: { outDir: out, emptyOutDir: true, sourcemap: false, rollupOptions: { input: join(here, "fixtures/price-scale.html") } },
    });
    const server = await serveFolder(out);
    try {
      await page.setViewportSize({ width: 900, height: 900 });
      await page.goto(`${server.origin}/tests/browser/fixtures/price-scale.html`);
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
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
