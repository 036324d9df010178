// In local mode with the built page, at 1100, 560 and 520 px: what the person did not just do moves no
// control in sight (a check's results and the alerts they raise, the estimates' ageing), in the
// table's view and at the page's top, in Chromium as in WebKitGTK: the page turns the browsers' own
// scroll anchoring off and keeps its view itself. A row's actions keep their places as its state
// changes, and pricing a row keeps the table where it was scrolled sideways. A refused file shows
// whole and moves nothing in the table's view. Typing a search, the search box and the selection bar
// stay where they are as the page gets shorter. Where the table scrolls sideways, its scroll bar is
// in sight, and it scrolls no further than its cells' least widths took it.
import assert from "node:assert/strict";
import { controlPlaces, movedControls, painted, toTable } from "./harness.mjs";

/** Past the ten minutes in which a saved estimate is current. */
const ESTIMATE_AGED = "10:01";
const SAVED_OLDER = "Saved result · check again for current asks";
/** A window that shows the search box with the page scrolled to its end. */
const SEARCH_HEIGHT = 1200;
/** How far the table scrolled sideways when its cells' least widths set its columns. */
const SIDEWAYS_MAX = { 560: 195, 520: 235 };
const refused = {
  name: "refused.json",
  mimeType: "application/json",
  buffer: Buffer.from(JSON.stringify({ version: 1, id: "", realm: { ownerId: "", account: "" }, observedAt: -1, sources: [], items: [], currency: [] })),
};

const row = (page, name) => page.locator("tbody tr", { hasText: name });
const wrap = (page) => page.locator(".ov-table-wrap");

/** The page's top in the window. */
const toTop = (page) => page.evaluate(() => scrollTo({ top: 0, behavior: "instant" }));

async function applyThreshold(page, value) {
  await page.locator("#ov-threshold").fill(value);
  await page.getByRole("button", { name: "Apply" }).click();
  await page.locator(".ov-settings small", { hasText: `Current threshold: ${value} HR` }).waitFor();
}

export default async function holdsStill({ page, origin }) {
  await page.clock.install();
  for (const width of [1100, 560, 520]) {
    await page.setViewportSize({ width, height: 900 });
    await page.goto(`${origin}/orvane.html`);
    await page.getByRole("button", { name: "Load sample stash" }).click();
    await page.getByRole("button", { name: "Next sample snapshot" }).click();
    await row(page, "Sample boots").waitFor();
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).overflowAnchor), "none", "the browser's own anchoring is off");
    await applyThreshold(page, "0.01");
    await rowCheck(page, width);
    await allChecked(page, width);
    await ageing(page, width);
    await refusedFile(page, width);
    if (width === 1100) await search(page);
    else await sideways(page, width);
  }
}

/** A row's check by the keyboard, with the table scrolled sideways to its actions where it scrolls. */
async function rowCheck(page, width) {
  await toTable(page);
  await wrap(page).evaluate((element) => (element.scrollLeft = element.scrollWidth));
  const left = await wrap(page).evaluate((element) => element.scrollLeft);
  const before = await controlPlaces(page);
  await page.getByRole("button", { name: "Price check Sacred Totem" }).focus();
  await page.keyboard.press("Enter");
  await page.getByRole("button", { name: "View saved price check for Sacred Totem" }).waitFor();
  await painted(page);
  const after = await controlPlaces(page);
  // A unique item offers no search to refine once it has a saved check.
  assert.deepEqual(
    movedControls(before, after, (name) => name === "Select Sacred Totem / Price check Sacred Totem"),
    [],
    `a row's check at ${width} px`,
  );
  assert.equal(await wrap(page).evaluate((element) => element.scrollLeft), left, `the table stays scrolled sideways at ${width} px`);
}

/** Every item checked at once: the results and the alerts they raise move nothing, in the table's view. */
async function allChecked(page, width) {
  await page.getByRole("button", { name: "Select visible" }).click();
  const before = await controlPlaces(page);
  await page.getByRole("button", { name: "Price check selected" }).click();
  await page.getByRole("button", { name: "Refine search for Rare ring" }).waitFor();
  await page
    .getByRole("button", { name: /^Threshold alerts/ })
    .filter({ hasText: /3$/ })
    .waitFor();
  await painted(page);
  const after = await controlPlaces(page);
  const priceChecks = (name) => / \/ Price check /.test(name);
  assert.deepEqual(movedControls(before, after, priceChecks), [], `the results at ${width} px`);
  const ring = "Select Rare ring";
  if (before[`${ring} / Price check Rare ring`]?.inSight) {
    assert.deepEqual(
      after[`${ring} / Refine search for Rare ring`].at,
      before[`${ring} / Price check Rare ring`].at,
      `the ring's refine in its check's place at ${width} px`,
    );
  }
}

/** Ten minutes on, the estimates age and their alerts go, by themselves: nothing in sight moves. */
async function ageing(page, width) {
  await toTop(page);
  const top = await controlPlaces(page);
  await toTable(page);
  const table = await controlPlaces(page);
  await page.clock.fastForward(ESTIMATE_AGED);
  await row(page, "Sacred Totem").getByText(SAVED_OLDER).waitFor();
  await page
    .getByRole("button", { name: /^Threshold alerts/ })
    .filter({ hasText: /0$/ })
    .waitFor();
  await painted(page);
  assert.deepEqual(movedControls(table, await controlPlaces(page)), [], `the estimates' ageing in the table's view at ${width} px`);
  await toTop(page);
  await painted(page);
  assert.deepEqual(movedControls(top, await controlPlaces(page)), [], `the estimates' ageing at the top at ${width} px`);
}

/** A refused file: in the table's view nothing moves; the refusal stands whole below the import. */
async function refusedFile(page, width) {
  await toTable(page);
  const before = await controlPlaces(page);
  await page.getByLabel("Import snapshot").setInputFiles(refused);
  const banner = page.getByRole("alert");
  await banner.waitFor();
  await painted(page);
  assert.deepEqual(movedControls(before, await controlPlaces(page)), [], `a refusal in the table's view at ${width} px`);
  await toTop(page);
  const box = await banner.boundingBox();
  assert.ok(box.y >= 0 && box.y + box.height <= 900, `the refusal in sight at the top at ${width} px`);
  assert.ok(await banner.evaluate((element) => element.scrollHeight <= element.clientHeight + 1), `the refusal scrolls within nothing at ${width} px`);
}

/**
 * Typing a search with the page scrolled to its end, in a window tall enough to show the search box
 * there: the search box and the bar stay as the rows go and the page gets shorter.
 */
async function search(page) {
  await page.setViewportSize({ width: 1100, height: SEARCH_HEIGHT });
  await page.getByRole("button", { name: "Deselect all" }).click();
  await page.getByRole("checkbox", { name: "Select Sample boots" }).check();
  const box = page.getByRole("searchbox", { name: "Search items" });
  await box.focus();
  await page.evaluate(() => scrollTo({ top: document.documentElement.scrollHeight, behavior: "instant" }));
  await painted(page);
  const bar = page.locator(".ov-inventory-selection-bar");
  const height = (await bar.boundingBox()).height;
  const before = await controlPlaces(page);
  assert.ok(before["Search items"].inSight, "the search box in sight at the page's end");
  await page.keyboard.type("Sacred");
  await row(page, "Sample boots").waitFor({ state: "detached" });
  await page.locator(".ov-hidden-selection").waitFor();
  await painted(page);
  const after = await controlPlaces(page);
  const stays = (name) => ["Search items", "Select visible", "Deselect all", "Price check selected"].includes(name);
  assert.deepEqual(
    movedControls(before, after, (name) => !stays(name)),
    [],
    "the search box and the bar stay as the rows go",
  );
  assert.equal((await bar.boundingBox()).height, height, "the hidden selection takes no line of the bar");
}

/** Where the table scrolls sideways: how far, and its scroll bar in sight, which scrolls it. */
async function sideways(page, width) {
  await toTable(page);
  const range = await wrap(page).evaluate((element) => element.scrollWidth - element.clientWidth);
  assert.ok(range > 0 && range <= SIDEWAYS_MAX[width], `the table scrolls ${range} px sideways at ${width} px`);
  const rail = page.locator(".ov-table-rail");
  const box = await rail.boundingBox();
  assert.ok(box && box.height > 0 && box.y >= 0 && box.y + box.height <= 900, `the table's scroll bar in sight at ${width} px`);
  await rail.evaluate((element) => (element.scrollLeft = 40));
  await page.waitForFunction(() => document.querySelector(".ov-table-wrap").scrollLeft === 40);
  await wrap(page).evaluate((element) => (element.scrollLeft = 0));
  await page.waitForFunction(() => document.querySelector(".ov-table-rail").scrollLeft === 0);
}
