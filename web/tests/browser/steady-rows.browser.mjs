// What comes and goes around the inventory moves no row's controls: an estimate filling a row (the
// columns keep their widths), the alert line above the table (its place is kept in local mode) and
// the market countdown in the selection bar (its line is kept) leave every other row's checkbox and
// actions where they were, in local mode with the built page and in live mode with the window tests'
// live workspace.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildWindowTestPage, serveFolder } from "./harness.mjs";

const COOLDOWN_OVER = "00:31";

/**
 * Where each row's controls stand, by the row's item and the control's name: across from the table's
 * left edge (the table scrolls sideways in its wrap at narrow widths) and down from the document's top.
 */
const places = (page) =>
  page.evaluate(() => {
    const table = document.querySelector(".ov-table").getBoundingClientRect();
    const rows = {};
    for (const row of document.querySelectorAll(".ov-table tbody > tr")) {
      const box = row.querySelector("input[type=checkbox]");
      if (!box) continue;
      const controls = {};
      for (const control of row.querySelectorAll("input, button:not(.ov-inspect-trigger)")) {
        const place = control.getBoundingClientRect();
        controls[control.getAttribute("aria-label") ?? control.textContent] = [Math.round(place.left - table.left), Math.round(place.top + scrollY)];
      }
      rows[box.getAttribute("aria-label")] = controls;
    }
    return rows;
  });

/** The places of the rows other than the one named, and that row's checkbox. */
function besides(rows, changed) {
  const { [changed]: own, ...others } = rows;
  return { ...others, [changed]: { [changed]: own[changed] } };
}

export default async function steadyRows({ page, origin }) {
  await local(page, origin);
  await live(page);
}

async function local(page, origin) {
  for (const width of [1100, 560]) {
    await page.setViewportSize({ width, height: 900 });
    await page.goto(`${origin}/orvane.html`);
    // An empty workspace has no alert to wait for: no empty place stands above its table.
    await page.locator(".ov-source-status").waitFor();
    assert.equal(await page.locator(".ov-alert-place").count(), 0, `no alert place before any item at ${width} px`);
    await page.getByRole("button", { name: "Load sample stash" }).click();
    await page.getByRole("button", { name: "Next sample snapshot" }).click();
    await page.locator("tbody tr", { hasText: "Sample boots" }).waitFor();
    assert.equal(await page.locator(".ov-alert-place").count(), 1, `the alert's place is kept once items are tracked at ${width} px`);
    const before = await places(page);

    // The estimate fills the row, and the check raises the alert above the table.
    await page.getByRole("button", { name: "Price check Sacred Totem" }).click();
    await page.getByRole("button", { name: "View saved price check for Sacred Totem" }).waitFor();
    await page.locator(".ov-alert").waitFor();
    const checked = await places(page);
    assert.deepEqual(besides(checked, "Select Sacred Totem"), besides(before, "Select Sacred Totem"), `the other rows stay put at ${width} px`);

    // The alert goes with a higher threshold.
    await page.locator("#ov-threshold").fill("50");
    await page.getByRole("button", { name: "Apply" }).click();
    await page.locator(".ov-settings small", { hasText: "Current threshold: 50 HR" }).waitFor();
    assert.equal(await page.locator(".ov-alert").count(), 0);
    assert.deepEqual(await places(page), checked, `every row stays put as the alert goes at ${width} px`);
  }
}

async function live(page) {
  const out = mkdtempSync(join(tmpdir(), "steady-rows-"));
  try {
    await buildWindowTestPage("workspace", out);
    const server = await serveFolder(out);
    try {
      await page.clock.install();
      await page.setViewportSize({ width: 1100, height: 900 });
      await page.goto(`${server.origin}/orvane.html?live-cooldown`);
      const countdown = page.locator(".ov-selection-cooldown").filter({ hasText: /^Market checks available in \d+ seconds\.$/ });
      await countdown.waitFor({ timeout: 15000 });
      const counting = await places(page);
      assert.ok(Object.keys(counting).length > 0);
      await page.clock.fastForward(COOLDOWN_OVER);
      await countdown.waitFor({ state: "detached" });
      assert.deepEqual(await places(page), counting, "the rows stay put as the countdown ends");
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
