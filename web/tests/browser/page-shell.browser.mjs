// The page document paints the workspace's header brand before its script has run, styled and placed
// where the running workspace draws it, so nothing moves when the workspace takes over.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const screenshots = resolve(dirname(fileURLToPath(import.meta.url)), "../../../build/screenshots");
const VIEWPORT = { width: 1100, height: 760 };

/** Where the header, its mark and its heading are drawn, and the header's background. */
const headerBoxes = (page) =>
  page.evaluate(() => {
    const box = (selector) => {
      const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
      return { x, y, width, height };
    };
    const header = document.querySelector("header.ov-header");
    return { header: box("header.ov-header"), mark: box(".ov-mark"), heading: box("header h1"), background: getComputedStyle(header).backgroundImage };
  });

export default async function pageShell({ page, origin }) {
  const context = await page.context().browser().newContext({ javaScriptEnabled: false, viewport: VIEWPORT });
  try {
    const before = await context.newPage();
    await before.goto(`${origin}/orvane.html`);
    assert.equal(await before.locator("h1").textContent(), "Orvane");
    const painted = await headerBoxes(before);
    assert.match(painted.background, /linear-gradient/);
    mkdirSync(screenshots, { recursive: true });
    await before.screenshot({ path: join(screenshots, "page-shell-chromium.png") });

    await page.setViewportSize(VIEWPORT);
    await page.goto(`${origin}/orvane.html`);
    await page.waitForSelector("main.orvane-app .ov-header .ov-badge", { timeout: 15000 });
    assert.deepEqual(await headerBoxes(page), painted);
  } finally {
    await context.close();
  }
}
