// In local mode with the built page, at the page's end, where the view reaches as far as the page
// does: closing the local draft goes back to where the view was as it opened, with nothing empty in
// sight and the row it opened from where it was pressed, clear of the sticky selection bar; a window
// made taller shows more of the page, never blank space below its end. The page keeps its view
// itself, with the browsers' own scroll anchoring off, as in WebKitGTK.
import assert from "node:assert/strict";
import { painted } from "./harness.mjs";

const WIDTH = 1100;
/** Window heights at which the draft opens from the page's end. */
const DRAFT_HEIGHTS = [900, 1400];
/** A window made taller at the page's end: from, to. */
const TALLER = [700, 1000];

const totem = (page) => page.locator("tbody tr", { hasText: "Sacred Totem" });
const toEnd = (page) => page.evaluate(() => scrollTo({ top: document.documentElement.scrollHeight, behavior: "instant" }));
/** How far the view's bottom lies below the page's footer: at the page's end, its own padding. */
const belowFooter = (page) => page.evaluate(() => innerHeight - document.querySelector(".ov-footer").getBoundingClientRect().bottom);

async function samples(page, origin, height) {
  await page.setViewportSize({ width: WIDTH, height });
  await page.goto(`${origin}/orvane.html`);
  await page.getByRole("button", { name: "Load sample stash" }).click();
  await totem(page).waitFor();
}

export default async function holdsStillAtTheEnd({ page, origin }) {
  await page.clock.install();
  for (const height of DRAFT_HEIGHTS) await draftClosed(page, origin, height);
  await taller(page, origin);
}

async function draftClosed(page, origin, height) {
  await samples(page, origin, height);
  await totem(page).getByRole("button", { name: "Price check Sacred Totem" }).click();
  const review = totem(page).getByRole("button", { name: "Review listing" });
  await review.and(page.locator(":not([aria-disabled=true])")).waitFor({ timeout: 15000 });
  await toEnd(page);
  await painted(page);
  const at = await page.evaluate(() => scrollY);
  const padding = await belowFooter(page);
  const pressed = await review.boundingBox();
  await review.click();
  const draft = page.getByRole("region", { name: "Listing preview" });
  await draft.waitFor();
  await draft.getByRole("button", { name: "Close preview" }).click();
  await draft.waitFor({ state: "detached" });
  await painted(page);
  const size = `at ${WIDTH} × ${height}`;
  assert.equal(await page.evaluate(() => scrollY), at, `back to where the view was as the draft opened ${size}`);
  assert.equal(await belowFooter(page), padding, `nothing empty in sight ${size}`);
  assert.deepEqual(await review.boundingBox(), pressed, `the row's "Review listing" where it was pressed ${size}`);
  const clear = await review.evaluate((button) => {
    const box = button.getBoundingClientRect();
    return button.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
  });
  assert.ok(clear, `the row's "Review listing" clear of the selection bar ${size}`);
}

async function taller(page, origin) {
  const [from, to] = TALLER;
  await samples(page, origin, from);
  await toEnd(page);
  await painted(page);
  const length = await page.evaluate(() => document.documentElement.scrollHeight);
  const padding = await belowFooter(page);
  await page.setViewportSize({ width: WIDTH, height: to });
  await painted(page);
  assert.equal(await belowFooter(page), padding, `nothing empty in sight in a window made ${from} → ${to} px tall at the page's end`);
  assert.equal(await page.evaluate(() => document.documentElement.scrollHeight), length, "the page as long as before");
}
