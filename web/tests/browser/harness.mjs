// Shared set-up for browser tests: a static server on 127.0.0.1 over a page build and Debian's chromium.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".map": "application/json",
};

const CHROMIUM = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

export async function serveFolder(root) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname));
    try {
      const body = await readFile(join(root, path));
      res.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    timeout: 30000,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

const web = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

/** Builds one of the window tests' pages (tests/window/vite.config.ts, ORVANE_WINDOW_PAGE) into out. */
export async function buildWindowTestPage(name, out) {
  const previous = process.env.ORVANE_WINDOW_PAGE;
  process.env.ORVANE_WINDOW_PAGE = name;
  try {
    await build({ configFile: join(web, "tests/window/vite.config.ts"), logLevel: "silent", build: { outDir: out, sourcemap: false } });
  } finally {
    if (previous === undefined) delete process.env.ORVANE_WINDOW_PAGE;
    else process.env.ORVANE_WINDOW_PAGE = previous;
  }
}

/**
 * Builds the fixture page fixtures/NAME.html with the page's own Vite settings into a folder of its
 * own, serves it on 127.0.0.1 and hands visit the page's address; the server and the folder are
 * removed afterwards.
 */
export async function withFixturePage(name, visit) {
  const out = mkdtempSync(join(tmpdir(), `${name}-`));
  try {
    await build({
      configFile: join(web, "vite.config.ts"),
      root: web,
      logLevel: "silent",
      build: { outDir: out, emptyOutDir: true, sourcemap: false, rollupOptions: { input: join(web, `tests/browser/fixtures/${name}.html`) } },
    });
    const server = await serveFolder(out);
    try {
      await visit(`${server.origin}/tests/browser/fixtures/${name}.html`);
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

/** The widths the style sheet lays the workspace out for, and where the browser tests leave their pictures. */
const WIDTHS = [1100, 900, 560, 520];
export const SCREENSHOTS = resolve(web, "../build/screenshots");
const PICTURE_HEIGHT = 900;

/** Elements of the page that stick out to the right of the viewport, by their classes. */
async function overflowing(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    return [...document.querySelectorAll(".orvane-app *")]
      .filter((element) => !element.closest(".ov-sr-only, .ov-table-wrap, .ov-table-rail") && element.getBoundingClientRect().right > width + 1)
      .map((element) => `${element.tagName}.${element.className}`);
  });
}

/**
 * Pictures of the page at each width (name-width-chromium.png), checking that nothing sticks out and
 * that a dialog fits in the viewport. A dialog or a part scrolled into view is pictured in the
 * viewport; else the whole page is.
 */
export async function pictures(page, name, { dialog, scrollTo } = {}) {
  mkdirSync(SCREENSHOTS, { recursive: true });
  for (const width of WIDTHS) {
    await page.setViewportSize({ width, height: PICTURE_HEIGHT });
    assert.deepEqual(await overflowing(page), [], `nothing of ${name} sticks out at ${width} px`);
    if (dialog) {
      const box = await dialog.boundingBox();
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= PICTURE_HEIGHT, `${name} inside the viewport at ${width} px`);
    }
    if (scrollTo) await scrollTo.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(SCREENSHOTS, `${name}-${width}-chromium.png`), fullPage: !dialog && !scrollTo });
  }
  await page.setViewportSize({ width: WIDTHS[0], height: PICTURE_HEIGHT });
}

/**
 * Every control of the page by its name (within its row, for the table's), with where it stands in
 * the window and whether it is in sight: what a person sees and points at. A control of the table is
 * in sight only while the table's wrap shows it, as it scrolls sideways.
 */
export function controlPlaces(page) {
  return page.evaluate(() => {
    const seen = (box, frame) => box.width > 0 && box.bottom > frame.top && box.top < frame.bottom && box.right > frame.left && box.left < frame.right;
    const window = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
    const places = {};
    for (const control of document.querySelectorAll(".orvane-app :is(button, input, select, summary, a[href])")) {
      if (control.closest(".ov-sr-only")) continue;
      const box = control.getBoundingClientRect();
      const wrap = control.closest(".ov-table-wrap");
      // The alerts' count is named by its label alone: its count comes and goes in place.
      const label = control.matches(".ov-metric") ? control.firstElementChild : control.labels?.[0];
      const own = (control.getAttribute("aria-label") ?? label?.textContent ?? control.textContent).trim();
      const row = control.closest("tr")?.querySelector("input[type=checkbox]")?.getAttribute("aria-label");
      const inSight = seen(box, window) && (!wrap || seen(box, wrap.getBoundingClientRect()));
      places[row && row !== own ? `${row} / ${own}` : own] = { at: [box.left, box.top], inSight };
    }
    return places;
  });
}

/** Less than a pixel: the window scrolls by whole pixels, and a fraction of one is no move to the eye. */
const STILL_PX = 1;

/**
 * What moved of the controls in sight before: each one that stands elsewhere after, or is gone,
 * unless changing(name) says it may change with what the person did.
 */
export function movedControls(before, after, changing = () => false) {
  return Object.entries(before)
    .filter(([name, { inSight }]) => inSight && !changing(name))
    .flatMap(([name, { at }]) => {
      const now = after[name];
      if (!now) return [`${name} went`];
      const still = Math.abs(now.at[0] - at[0]) < STILL_PX && Math.abs(now.at[1] - at[1]) < STILL_PX;
      return still ? [] : [`${name}: ${at.map(Math.round)} → ${now.at.map(Math.round)}`];
    });
}

/** Resolves once the page has laid out and painted what it changed last (and kept its view). */
export const painted = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/** The table's first row just below the selection bar, stuck to the window's top. */
export async function toTable(page) {
  await page.evaluate(() => {
    const first = document.querySelector(".ov-table tbody tr").getBoundingClientRect().top + scrollY;
    const bar = document.querySelector(".ov-inventory-selection-bar").getBoundingClientRect().height;
    scrollTo({ top: first - bar - 8, behavior: "instant" });
  });
  await painted(page);
}

/** Windows: the widths the page is made for, a short one, and two at 200 %. */
export const NARROW_AND_ZOOMED = [
  [1400, 900],
  [1100, 900],
  [800, 900],
  [560, 900],
  [480, 900],
  [480, 500],
  [700, 500],
  [550, 380],
];

/** Boxes that hide some of what they hold: clipped or scrolled within, or text cut short. */
const hiding = (page) =>
  page.evaluate(() => {
    const scrollsByDesign = ".ov-table-wrap, .ov-table-rail, .ov-sr-only, .ov-price-dialog";
    return [...document.querySelectorAll(".orvane-app, .orvane-app *")]
      .filter((element) => {
        if (element.closest(scrollsByDesign) || element.getClientRects().length === 0) return false;
        const style = getComputedStyle(element);
        const clips = [style.overflowX, style.overflowY].some((overflow) => overflow !== "visible");
        const over = element.scrollHeight > element.clientHeight + 1 || element.scrollWidth > element.clientWidth + 1;
        return (clips || style.textOverflow === "ellipsis" || style.webkitLineClamp !== "none") && over;
      })
      .map((element) => `${element.tagName}.${element.className}: ${element.textContent.slice(0, 60)}`);
  });

/** Boxes a line high or more that show nothing: places kept for what is not there. */
const emptyBands = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".orvane-app :is(div, p, section, span)")]
      .filter(
        (element) =>
          !element.closest("[aria-hidden], .ov-reserved, .ov-sr-only, .ov-table-rail") &&
          element.getBoundingClientRect().height >= 16 &&
          element.textContent.trim() === "" &&
          !element.querySelector("img, svg, input, select, button, canvas"),
      )
      .map((element) => `${element.tagName}.${element.className}`),
  );

/** Whether the element lies whole inside the window and inside its box. */
export const whollyInSight = (locator, within) =>
  locator.evaluate((element, frame) => {
    const box = element.getBoundingClientRect();
    const outer = frame ? element.closest(frame).getBoundingClientRect() : { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
    return (
      box.top >= Math.max(0, outer.top) - 1 &&
      box.left >= Math.max(0, outer.left) - 1 &&
      box.bottom <= Math.min(innerHeight, outer.bottom) + 1 &&
      box.right <= Math.min(innerWidth, outer.right) + 1
    );
  }, within);

/** Nothing hidden and no empty band on the page, as what it shows is described. */
export async function checkNothingHidden(page, what) {
  assert.deepEqual(await hiding(page), [], `nothing hidden: ${what}`);
  assert.deepEqual(await emptyBands(page), [], `no empty band: ${what}`);
}
