// The affix-search dialog, the listing dialog and the local draft in Chromium with the page's style sheet:
// choosing affixes up to the limit, queueing a reviewed listing through a fake provider with the web view's own
// input checks and the provider's refusals, and saving a draft. Pictures go to build/screenshots for a person.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { withFixturePage } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");

async function affixSearch(page) {
  await page.getByRole("button", { name: "Open affix search" }).click();
  const dialog = page.getByRole("dialog", { name: "Choose search affixes: Storm Loop" });
  await dialog.waitFor();
  const boxes = dialog.getByRole("checkbox");
  assert.equal(await boxes.count(), 5);
  assert.ok(await dialog.getByText("No affixes selected: search this exact base and quality only.").isVisible());

  for (const index of [2, 0, 1]) await boxes.nth(index).check();
  assert.ok(await dialog.getByText("3 / 3 selected").isVisible());
  assert.equal(await dialog.getByText("No affixes selected", { exact: false }).count(), 0);
  assert.deepEqual(await Promise.all([3, 4].map((index) => boxes.nth(index).isDisabled())), [true, true]);
  await page.screenshot({ path: join(screenshots, "affix-search-dialog.png") });

  await boxes.nth(2).uncheck();
  assert.equal(await boxes.nth(4).isDisabled(), false);
  await boxes.nth(4).check();
  await dialog.getByRole("button", { name: "Check this search" }).click();
  await dialog.waitFor({ state: "detached" });
  const search = JSON.parse(await page.getByLabel("Submitted search").textContent());
  assert.equal(search.version, 1);
  assert.equal(search.keys.length, 3);
  assert.deepEqual(search.keys, [...search.keys].sort());
}

async function queueListing(page) {
  await page.getByRole("button", { name: "Open listing" }).click();
  const dialog = page.getByRole("dialog", { name: "Review market listing" });
  await dialog.waitFor();
  const amount = dialog.getByRole("spinbutton", { name: "Asking amount" });
  const currency = dialog.getByRole("combobox", { name: "Currency", exact: true });
  const submit = dialog.getByRole("button", { name: "Queue listing" });
  assert.equal(await amount.inputValue(), "2.5");
  assert.equal(await currency.inputValue(), "HR");
  assert.ok(await dialog.getByText("Suggested ask: 2.5 HR · based on the selected saved comparisons.").isVisible());
  assert.ok(await dialog.getByText("sample · Season 14 · Softcore · Ladder").isVisible());
  await page.screenshot({ path: join(screenshots, "listing-dialog.png") });

  // WSS is listed whole: the web view refuses 2.5 before the dialog sees the submission.
  await currency.selectOption("WSS");
  assert.deepEqual([await amount.getAttribute("min"), await amount.getAttribute("step")], ["1", "1"]);
  await submit.click();
  assert.equal(await amount.evaluate((input) => input.validity.stepMismatch), true);
  assert.equal(await page.evaluate(() => window.fake.enqueued.length), 0);

  await amount.fill("");
  assert.equal(await submit.isDisabled(), true);
  assert.ok(await dialog.getByText("— WSS").isVisible());

  for (const [refusal, shown] of [
    ["sessionExpired", "Your session expired. Sign in again to refresh."],
    ["This item is already queued or submitting", "This item is already queued or submitting"],
  ]) {
    await page.evaluate((text) => (window.fake.refusal = text), refusal);
    await amount.fill("3");
    await submit.click();
    assert.equal(await dialog.getByRole("alert").textContent(), shown);
  }
  await dialog.getByRole("alert").scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(screenshots, "listing-dialog-refused.png") });

  await page.evaluate(() => delete window.fake.refusal);
  await dialog.getByRole("textbox", { name: "Note" }).fill("  firm price ");
  assert.ok(await dialog.getByText("3 WSS · firm price").isVisible());
  await submit.click();
  await dialog.waitFor({ state: "detached" });
  const [input] = await page.evaluate(() => window.fake.enqueued);
  assert.deepEqual(input, { itemId: "item-1", revision: 1, amount: 3, currency: "WSS", note: "firm price" });
}

async function blockedListing(page) {
  await page.getByRole("button", { name: "Open blocked listing" }).click();
  const dialog = page.getByRole("dialog", { name: "Review market listing" });
  await dialog.waitFor();
  assert.ok(await dialog.getByText("Outcome uncertain").isVisible());
  assert.ok(await dialog.getByText("The listing request timed out").isVisible());
  assert.equal(await dialog.getByRole("button", { name: "Queue listing" }).count(), 0);
  // Without a form the scale marks the attempt's price, not the form's suggestion (1 HR).
  assert.equal(await dialog.locator(".ov-value-legend strong").textContent(), "▼ Your asking price: 4 HR");
  await page.screenshot({ path: join(screenshots, "listing-dialog-uncertain.png") });

  // A check that failed after saving its outcome shows that outcome's text alone.
  await page.evaluate(() => (window.fake.failCheck = true));
  await dialog.getByRole("button", { name: "Check listing status" }).click();
  await dialog.getByText("The status check failed. The original listing outcome remains uncertain; nothing was resubmitted.").waitFor();
  await dialog.getByRole("button", { name: "Check listing status" }).and(page.locator(":not([aria-disabled=true])")).waitFor();
  assert.equal(await dialog.getByRole("alert").count(), 0);
  await dialog.locator(".ov-listing-result").scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(screenshots, "listing-dialog-check-failed.png") });

  await page.evaluate(() => delete window.fake.failCheck);
  await dialog.getByRole("button", { name: "Check listing status" }).click();
  await dialog.getByText("Listing created").waitFor();
  assert.ok(await dialog.getByRole("link", { name: "View listing" }).isVisible());
  assert.equal(await dialog.getByRole("button", { name: "Queue listing" }).count(), 0);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
}

async function localDraft(page) {
  await page.getByRole("button", { name: "Open draft" }).click();
  const draft = page.getByRole("region", { name: "Listing preview" });
  await draft.waitFor();
  const price = draft.getByRole("textbox", { name: "Price" });
  const save = draft.getByRole("button", { name: "Save local draft" });
  assert.equal(await price.inputValue(), "1.5 WSS");
  await page.screenshot({ path: join(screenshots, "listing-preview.png") });
  await price.fill("");
  assert.equal(await save.isDisabled(), true);
  await price.fill(" 2 WSS ");
  await draft.getByRole("textbox", { name: "Note" }).fill("for the ladder reset");
  await save.click();
  await draft.waitFor({ state: "detached" });
  const [saved] = await page.evaluate(() => window.fake.drafts);
  assert.equal(saved.state, "preview");
  assert.equal(saved.price, "2 WSS");
  assert.equal(saved.note, "for the ladder reset");
  assert.match(saved.id, /^[0-9a-f-]{36}$/);
}

export default async function listingDialogs({ page }) {
  await withFixturePage("listing-dialogs", async (url) => {
    await page.setViewportSize({ width: 1000, height: 900 });
    await page.goto(url);
    mkdirSync(screenshots, { recursive: true });
    await affixSearch(page);
    await queueListing(page);
    await blockedListing(page);
    await localDraft(page);
  });
}
