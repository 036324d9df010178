// In live mode with the window tests' live workspace, at 1100 and 560 px: a refused check, a
// closest-listing estimate arriving and the market countdown ending move no control in sight; a row's
// actions keep their places as its state changes (the listing's management stays where it stood); the
// listing queue's panel, coming in above the table as the first listing is queued, leaves the row the
// person queued it from where it was in the window; at 1400, 1100 and 900 px, where the connection's
// buttons stand beside its selects, the stash refresh's countdown moves nothing as it comes, counts
// down to one figure and goes. The page keeps its view itself, with the browsers' own scroll
// anchoring off, as in WebKitGTK.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildWindowTestPage, controlPlaces, movedControls, painted, serveFolder, toTable } from "./harness.mjs";

const COOLDOWN_OVER = "00:31";
/** From the refresh's press to its countdown's last figures, then past its end. */
const TO_ONE_FIGURE = "00:21";
const TO_REFRESH_END = "00:10";
const BUTTONS_BESIDE_SELECTS = [1400, 1100, 900];
const row = (page, name) => page.locator("tbody tr", { hasText: name });

async function open(page, origin, query) {
  await page.goto(`${origin}/orvane.html?${query}`);
  await row(page, "Storm Loop").waitFor({ timeout: 15000 });
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).overflowAnchor), "none", "the browser's own anchoring is off");
}

export default async function holdsStillLive({ page }) {
  const out = mkdtempSync(join(tmpdir(), "holds-still-live-"));
  try {
    await buildWindowTestPage("workspace", out);
    const server = await serveFolder(out);
    try {
      await page.clock.install();
      for (const width of BUTTONS_BESIDE_SELECTS) {
        await page.setViewportSize({ width, height: 900 });
        await refreshCountdown(page, server.origin, width);
      }
      for (const width of [1100, 560]) {
        await page.setViewportSize({ width, height: 900 });
        await refusedCheck(page, server.origin, width);
        await closestListing(page, server.origin, width);
        await queuePanel(page, server.origin, width);
        await countdown(page, server.origin, width);
      }
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

/**
 * A keyboard user's way to a row's control: the focus on it (the browser brings it into view, the
 * table scrolling sideways where it must), then where everything stands, before Enter presses it.
 */
async function focusInRow(page, name, control) {
  await row(page, name).getByRole("button", { name: control }).focus();
  await painted(page);
  return controlPlaces(page);
}

async function refusedCheck(page, origin, width) {
  await open(page, origin, "live");
  await toTable(page);
  const before = await focusInRow(page, "Stone of Jordan", "Price check Stone of Jordan");
  await page.keyboard.press("Enter");
  await row(page, "Stone of Jordan").getByText("Not available on this page").waitFor();
  await painted(page);
  assert.deepEqual(movedControls(before, await controlPlaces(page)), [], `a refused check at ${width} px`);
}

/** A closest-listing estimate fills a row with a listing: its management stays where it stood. */
async function closestListing(page, origin, width) {
  await open(page, origin, "live-market");
  await toTable(page);
  const before = await focusInRow(page, "Stone of Jordan", "Price check Stone of Jordan");
  assert.ok(before["Select Stone of Jordan / Manage listing"], "the row offers its listing's management");
  await page.keyboard.press("Enter");
  await row(page, "Stone of Jordan").getByText("Closest-listing estimate").waitFor();
  await painted(page);
  const after = await controlPlaces(page);
  assert.deepEqual(
    movedControls(before, after, (name) => name === "Select Stone of Jordan / Price check Stone of Jordan"),
    [],
    `a closest-listing estimate at ${width} px`,
  );
}

/**
 * The first listing queued from a row, with the place the queue's panel comes in at in sight and in
 * the table's view: the row stays where it was, in sight.
 */
async function queuePanel(page, origin, width) {
  for (const view of ["panel's place", "table"]) {
    await open(page, origin, "live");
    if (view === "table") await toTable(page);
    else await page.evaluate(() => scrollTo({ top: document.querySelector(".ov-metrics").getBoundingClientRect().top + scrollY - 40, behavior: "instant" }));
    await painted(page);
    const review = row(page, "Harlequin Crest").getByRole("button", { name: "Review listing" });
    await focusInRow(page, "Harlequin Crest", "Review listing");
    const before = await review.boundingBox();
    assert.ok(before.y > 0 && before.y + before.height < 900, `the row in sight in the ${view} view at ${width} px`);
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Review market listing" });
    await dialog.getByRole("button", { name: "Queue listing" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("region", { name: "Listing queue" }).waitFor();
    await painted(page);
    const after = await review.boundingBox();
    assert.ok(
      Math.abs(after.y - before.y) < 1 && after.x === before.x,
      `the row stays as the queue comes in, ${view} view, at ${width} px: ${before.y} → ${after.y}`,
    );
  }
}

async function countdown(page, origin, width) {
  await open(page, origin, "live-cooldown");
  const counting = page.locator(".ov-selection-cooldown").filter({ hasText: /^Market checks available in \d+ seconds\.$/ });
  await counting.waitFor();
  const top = await controlPlaces(page);
  await toTable(page);
  const table = await controlPlaces(page);
  await page.clock.fastForward(COOLDOWN_OVER);
  await counting.waitFor({ state: "detached" });
  await painted(page);
  assert.deepEqual(movedControls(table, await controlPlaces(page)), [], `the countdown's end in the table's view at ${width} px`);
  await page.evaluate(() => scrollTo({ top: 0, behavior: "instant" }));
  await painted(page);
  assert.deepEqual(movedControls(top, await controlPlaces(page)), [], `the countdown's end at the top at ${width} px`);
}

/** The stash refresh pressed at the page's top: its countdown comes, ticks and goes in place. */
async function refreshCountdown(page, origin, width) {
  await open(page, origin, "live");
  const before = await controlPlaces(page);
  await page.getByRole("button", { name: "Refresh shared stash" }).click();
  const counting = page.getByText(/^Refresh available in \d+ seconds\.$/);
  await counting.waitFor();
  await painted(page);
  assert.deepEqual(movedControls(before, await controlPlaces(page)), [], `the countdown's start at ${width} px`);
  await page.clock.fastForward(TO_ONE_FIGURE);
  await page.getByText("Refresh available in 9 seconds.").waitFor();
  await painted(page);
  assert.deepEqual(movedControls(before, await controlPlaces(page)), [], `the countdown at one figure at ${width} px`);
  await page.clock.fastForward(TO_REFRESH_END);
  await counting.waitFor({ state: "detached" });
  await painted(page);
  assert.deepEqual(movedControls(before, await controlPlaces(page)), [], `the countdown's end at ${width} px`);
}
