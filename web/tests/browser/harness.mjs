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
      .filter((element) => !element.closest(".ov-sr-only, .ov-table-wrap") && element.getBoundingClientRect().right > width + 1)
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
