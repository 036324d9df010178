// Nothing the workspace shows in local mode is hidden to keep a place, at every width from 480 to
// 1400 px and at 200 % (the same page in half the window's pixels): no box clips or scrolls what it
// holds (the table aside, which scrolls sideways by its rail), no text is cut short, every problem of
// a refused file (brought into sight whole as it comes) and every alert's review button is in sight,
// and the notes of the table's cells stand whole. Where nothing is shown, no empty band stands (the error and alert lines), and the sticky
// selection bar keeps no empty line.
import assert from "node:assert/strict";
import { NARROW_AND_ZOOMED, checkNothingHidden as check, painted, whollyInSight } from "./harness.mjs";

const ESTIMATE_AGED = "10:01";
const SAVED_OLDER = "Saved result · check again for current asks";
/** The selection bar's share of a window at 200 % when it holds no empty line. */
const BAR_SHARE_MAX = 0.23;
const refused = {
  name: "refused.json",
  mimeType: "application/json",
  buffer: Buffer.from(JSON.stringify({ version: 1, id: "", realm: { ownerId: "", account: "" }, observedAt: -1, sources: [], items: [], currency: [] })),
};

export default async function nothingHidden({ page, origin }) {
  await page.clock.install();
  for (const [width, height] of NARROW_AND_ZOOMED) {
    await page.setViewportSize({ width, height });
    await local(page, origin, `${width} × ${height}`);
  }
}

async function local(page, origin, size) {
  await page.goto(`${origin}/orvane.html`);
  await page.locator(".ov-source-status").waitFor();
  await check(page, `the first start at ${size}`);

  await page.getByLabel("Import snapshot").setInputFiles(refused);
  const banner = page.getByRole("alert");
  await banner.waitFor();
  await painted(page);
  // The answer the person asked for comes into sight whole by itself.
  if ((await banner.boundingBox()).height <= page.viewportSize().height)
    assert.ok(await whollyInSight(banner), `the refusal brought wholly into sight at ${size}`);
  await banner.evaluate((element) => element.scrollIntoView({ block: "start" }));
  await check(page, `a refused file at ${size}`);
  if ((await banner.boundingBox()).height <= page.viewportSize().height)
    assert.ok(await whollyInSight(banner), `every problem of the refusal in sight at ${size}`);

  await page.getByRole("button", { name: "Load sample stash" }).click();
  await page.getByRole("button", { name: "Next sample snapshot" }).click();
  await page.locator("tbody tr", { hasText: "Sample boots" }).waitFor();
  await page.locator("#ov-threshold").fill("0.01");
  await page.getByRole("button", { name: "Apply" }).click();
  await page.locator(".ov-settings small", { hasText: "Current threshold: 0.01 HR" }).waitFor();
  await page.getByRole("button", { name: "Select visible" }).click();
  await page.getByRole("button", { name: "Price check selected" }).click();
  const alerts = page.getByRole("button", { name: /^Threshold alerts/ });
  await alerts.filter({ hasText: /3$/ }).waitFor();
  const bar = await page.locator(".ov-inventory-selection-bar").boundingBox();
  assert.ok(bar.height <= BAR_SHARE_MAX * page.viewportSize().height || page.viewportSize().width > 560, `the selection bar holds no empty line at ${size}`);
  await check(page, `the checked samples at ${size}`);

  // Every alert's review button in sight, in the alerts' list opened over the page.
  await alerts.evaluate((element) => element.scrollIntoView({ block: "start" }));
  await alerts.click();
  const reviews = page.locator(".ov-alert button");
  await reviews.nth(2).waitFor();
  for (let index = 0; index < 3; index += 1)
    assert.ok(await whollyInSight(reviews.nth(index), ".ov-alert-popover"), `review button ${index + 1} in sight at ${size}`);
  await check(page, `the alerts' list at ${size}`);
  await page.keyboard.press("Escape");

  // Aged estimates: every cell's note whole.
  await page.clock.fastForward(ESTIMATE_AGED);
  const notes = page.locator(".ov-estimate small", { hasText: SAVED_OLDER });
  await notes.first().waitFor();
  await painted(page);
  await check(page, `the aged estimates at ${size}`);
  assert.equal(await notes.count(), 4);
}
