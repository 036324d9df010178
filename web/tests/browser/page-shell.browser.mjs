// The page document paints the workspace's header brand before its script has run, styled and placed
// where the running workspace draws it, so nothing moves when the workspace takes over.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const screenshots = resolve(dirname(fileURLToPath(import.meta.url)), "../../../build/screenshots");
// A wide window and one narrow enough for the header's own narrow layout.
const WIDTHS = [1100, 520];
const HEIGHT = 760;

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
  const context = await page.context().browser().newContext({ javaScriptEnabled: false });
  try {
    const before = await context.newPage();
    mkdirSync(screenshots, { recursive: true });
    for (const width of WIDTHS) {
      await before.setViewportSize({ width, height: HEIGHT });
      await before.goto(`${origin}/orvane.html`);
      assert.equal(await before.locator("h1").textContent(), "Orvane");
      const painted = await headerBoxes(before);
      assert.match(painted.background, /linear-gradient/);
      await before.screenshot({ path: join(screenshots, `page-shell-${width}-chromium.png`) });

      await page.setViewportSize({ width, height: HEIGHT });
      await page.goto(`${origin}/orvane.html`);
      await page.waitForSelector("main.orvane-app .ov-header .ov-badge", { timeout: 15000 });
      assert.deepEqual(await headerBoxes(page), painted, `at ${width} px`);
    }
  } finally {
    await context.close();
  }
}
