// What comes and goes around the inventory moves no row's controls, in local mode with the built page
// and in live mode with the window tests' live workspace: an estimate filling a row (the columns keep
// their widths, the row its height, also with the closest-listing badge and more actions), the
// estimate's ageing (the saved-result note), a failed check's text in the state cell, the error lines
// of the workspace and of the connection panel (their places are kept), the alert line above the
// table (its place is kept, for one or several alerts, also where it takes two lines) and the market
// countdown in the selection bar (its line is kept) leave every other row's checkbox and actions
// where they were.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildWindowTestPage, serveFolder } from "./harness.mjs";

const COOLDOWN_OVER = "00:31";
/** Past the ten minutes in which a saved estimate is current. */
const ESTIMATE_AGED = "10:01";
const SAVED_OLDER = "Saved result · check again for current asks";
/** The samples whose estimates raise an alert: all but the rare ring's, which needs review. */
const ALERTED_SAMPLES = 3;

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

/** Only each row's checkbox: where every row stands, whatever actions it offers. */
const checkboxes = (rows) => Object.fromEntries(Object.keys(rows).map((name) => [name, rows[name][name]]));

const row = (page, name) => page.locator("tbody tr", { hasText: name });

export default async function steadyRows({ page, origin }) {
  await page.clock.install();
  await local(page, origin);
  await live(page);
}

async function local(page, origin) {
  for (const width of [1100, 560, 520]) {
    await page.setViewportSize({ width, height: 900 });
    await page.goto(`${origin}/orvane.html`);
    // An empty workspace has no alert to wait for: no empty place stands above its table.
    await page.locator(".ov-source-status").waitFor();
    assert.equal(await page.locator(".ov-alert-place").count(), 0, `no alert place before any item at ${width} px`);
    await page.getByRole("button", { name: "Load sample stash" }).click();
    await page.getByRole("button", { name: "Next sample snapshot" }).click();
    await row(page, "Sample boots").waitFor();
    assert.equal(await page.locator(".ov-alert-place").count(), 1, `the alert's place is kept once items are tracked at ${width} px`);
    const before = await places(page);

    // An error comes as an operation ends (a snapshot file that is no JSON) and goes as the next starts.
    await page.getByLabel("Import snapshot").setInputFiles({ name: "broken.json", mimeType: "application/json", buffer: Buffer.from("{") });
    await page.locator(".ov-error").waitFor();
    assert.deepEqual(await places(page), before, `every row stays put as an error comes at ${width} px`);

    // The estimate fills the row, and the check raises the alert above the table (two lines where narrow).
    await page.getByRole("button", { name: "Price check Sacred Totem" }).click();
    await page.getByRole("button", { name: "View saved price check for Sacred Totem" }).waitFor();
    await page.locator(".ov-alert").waitFor();
    assert.equal(await page.locator(".ov-error").count(), 0);
    const checked = await places(page);
    assert.deepEqual(besides(checked, "Select Sacred Totem"), besides(before, "Select Sacred Totem"), `the other rows stay put at ${width} px`);

    // Ten minutes on the estimate ages: the saved-result note comes under the price and the alert goes.
    await page.clock.fastForward(ESTIMATE_AGED);
    await row(page, "Sacred Totem").getByText(SAVED_OLDER).waitFor();
    await page.locator(".ov-alert").waitFor({ state: "detached" });
    assert.deepEqual(await places(page), checked, `every row stays put as the estimate ages at ${width} px`);

    // Every item checked under a low threshold: an alert for each, more than one line of them, and
    // the rare item's row offers three actions.
    await applyThreshold(page, "0.01");
    await page.getByRole("button", { name: "Select visible" }).click();
    await page.getByRole("button", { name: "Price check selected" }).click();
    // The last alert's button may stand below the line's first row, scrolled within it.
    await page
      .locator(".ov-alert button")
      .nth(ALERTED_SAMPLES - 1)
      .waitFor({ state: "attached" });
    await page.getByRole("button", { name: "Refine search for Rare ring" }).waitFor();
    const alerted = await places(page);
    assert.deepEqual(checkboxes(alerted), checkboxes(checked), `every row stays put as the items are checked and alerts come at ${width} px`);

    // The alerts go with a higher threshold.
    await applyThreshold(page, "50");
    assert.equal(await page.locator(".ov-alert").count(), 0);
    assert.deepEqual(await places(page), alerted, `every row stays put as the alerts go at ${width} px`);
  }
}

async function applyThreshold(page, value) {
  await page.locator("#ov-threshold").fill(value);
  await page.getByRole("button", { name: "Apply" }).click();
  await page.locator(".ov-settings small", { hasText: `Current threshold: ${value} HR` }).waitFor();
}

async function live(page) {
  const out = mkdtempSync(join(tmpdir(), "steady-rows-"));
  try {
    await buildWindowTestPage("workspace", out);
    const server = await serveFolder(out);
    try {
      for (const width of [1100, 560]) {
        await page.setViewportSize({ width, height: 900 });
        await liveChecks(page, server.origin, width);
      }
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

async function liveChecks(page, origin, width) {
  // A refused check: its failure under the state badge.
  await page.goto(`${origin}/orvane.html?live`);
  await row(page, "Storm Loop").waitFor();
  const start = await places(page);

  // The connection's error line, while connected, keeps its place in the panel above the workspace.
  await page.goto(`${origin}/orvane.html?live-connection-error`);
  await page.locator(".ov-connection .ov-error").waitFor();
  assert.deepEqual(await places(page), start, `every row stands where it does without the connection's error at ${width} px`);

  await page.goto(`${origin}/orvane.html?live`);
  await row(page, "Storm Loop").waitFor();
  await page.getByRole("button", { name: "Price check Stone of Jordan" }).click();
  await row(page, "Stone of Jordan").getByText("Not available on this page").waitFor();
  const failed = await places(page);
  assert.deepEqual(
    besides(failed, "Select Stone of Jordan"),
    besides(start, "Select Stone of Jordan"),
    `the other rows stay put as a check fails at ${width} px`,
  );

  // The market estimate ages: the saved-result note joins the closest-listing badge.
  await page.clock.fastForward(ESTIMATE_AGED);
  await row(page, "Harlequin Crest").getByText(SAVED_OLDER).waitFor();
  assert.deepEqual(await places(page), failed, `every row stays put as the market estimate ages at ${width} px`);

  // An estimate that arrives with the closest-listing badge.
  await page.goto(`${origin}/orvane.html?live-market`);
  await row(page, "Storm Loop").waitFor();
  const unpriced = await places(page);
  await page.getByRole("button", { name: "Price check Stone of Jordan" }).click();
  await row(page, "Stone of Jordan").getByText("Closest-listing estimate").waitFor();
  assert.deepEqual(
    besides(await places(page), "Select Stone of Jordan"),
    besides(unpriced, "Select Stone of Jordan"),
    `the other rows stay put as a closest-listing estimate arrives at ${width} px`,
  );
}
