// Shared set-up for browser tests: a static server on 127.0.0.1 over a page build and Debian's chromium.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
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

export const CHROMIUM = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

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
