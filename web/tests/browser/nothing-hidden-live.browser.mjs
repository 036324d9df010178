// Nothing the workspace shows in live mode is hidden to keep a place, at every width from 480 to
// 1400 px and at 200 %: the table's market estimates, also once aged, stand whole, and the connection
// panel keeps no empty band for an error it does not show, and shows the one it has whole.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { NARROW_AND_ZOOMED, buildWindowTestPage, checkNothingHidden as check, serveFolder } from "./harness.mjs";

const ESTIMATE_AGED = "10:01";
const SAVED_OLDER = "Saved result · check again for current asks";

export default async function nothingHiddenLive({ page }) {
  await page.clock.install();
  await live(page);
}

async function live(page) {
  const out = mkdtempSync(join(tmpdir(), "nothing-hidden-"));
  try {
    await buildWindowTestPage("workspace", out);
    const server = await serveFolder(out);
    try {
      for (const [width, height] of NARROW_AND_ZOOMED) {
        await page.setViewportSize({ width, height });
        const size = `${width} × ${height}`;
        await page.goto(`${server.origin}/orvane.html?live`);
        await page.locator("tbody tr", { hasText: "Storm Loop" }).waitFor({ timeout: 15000 });
        await check(page, `the live workspace at ${size}`);
        await page.clock.fastForward(ESTIMATE_AGED);
        await page.locator(".ov-estimate small", { hasText: SAVED_OLDER }).waitFor();
        await check(page, `an aged market estimate at ${size}`);
        await page.goto(`${server.origin}/orvane.html?live-connection-error`);
        await page.locator(".ov-connection .ov-error").waitFor({ timeout: 15000 });
        await check(page, `the connection's error at ${size}`);
      }
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
