// Renders the inventory table of 2,000 items with 30 days of daily valuations in Chromium and prints
// the time from filtering to the committed table. Not part of the tests: `npm run bench:table`.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { launchBrowser, serveFolder } from "../tests/browser/harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "..");
const GOAL_MS = 200;

const out = mkdtempSync(join(tmpdir(), "inventory-table-bench-"));
try {
  await build({
    configFile: join(web, "vite.config.ts"),
    root: join(here, "inventory-table"),
    // The page's own pictures, so the rows' thumbnails load as they do in the program.
    publicDir: join(web, "public"),
    logLevel: "silent",
    build: { outDir: out, emptyOutDir: true, sourcemap: false, rollupOptions: { input: join(here, "inventory-table/index.html") } },
  });
  const server = await serveFolder(out);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
    await page.goto(`${server.origin}/index.html`, { waitUntil: "commit" });
    await page.waitForFunction(() => globalThis.benchResult !== undefined, undefined, { timeout: 300000 });
    const { rows, valuations, times, filterTimes, bareTimes, rerenderTimes } = await page.evaluate(() => globalThis.benchResult);
    const median = (values, digits = 1) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)].toFixed(digits);
    console.log(`inventory table: ${rows} rows, ${valuations} valuations and jobs`);
    console.log(`filter ms per run (the index fills as the rows look it up): ${filterTimes.map((t) => t.toFixed(1)).join(", ")}`);
    console.log(`filter, index and render ms per run: ${times.map((t) => t.toFixed(1)).join(", ")}`);
    console.log(`median ${median(times)} ms, first ${times[0].toFixed(1)} ms (goal under ${GOAL_MS} ms)`);
    console.log(`for scale, a bare table of ${rows} rows and 24 elements each, run by turns: ${bareTimes.map((t) => t.toFixed(1)).join(", ")}`);
    const ratios = times.map((time, run) => time / bareTimes[run]);
    console.log(
      `bare table median ${median(bareTimes)} ms; table / bare table per run: ${ratios.map((r) => r.toFixed(2)).join(", ")}, median ${median(ratios, 2)}`,
    );
    console.log(
      `page render that changes one row's selection, ms per run: ${rerenderTimes.map((t) => t.toFixed(1)).join(", ")}, median ${median(rerenderTimes)}`,
    );
  } finally {
    await browser.close();
    await server.close();
  }
} finally {
  rmSync(out, { recursive: true, force: true });
}
