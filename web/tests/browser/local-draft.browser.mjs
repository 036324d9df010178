// The local draft in the whole page: it opens below the inventory, so opening it brings it into view with
// the price field focused; what was typed outlives the estimate's ten minutes, and then cannot be saved.
import assert from "node:assert/strict";
import { pictures } from "./harness.mjs";

const ESTIMATE_LIFETIME = "10:01";

/** Whether the element's top edge lies inside the viewport. */
const inView = (locator) => locator.evaluate((element) => element.getBoundingClientRect().top >= 0 && element.getBoundingClientRect().top < innerHeight);

export default async function localDraft({ page, origin }) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.clock.install();
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.getByRole("button", { name: "Load sample stash" }).click();
  const totem = page.locator("tr", { hasText: "Sacred Totem" });
  await totem.getByRole("button", { name: "Price check Sacred Totem" }).click();
  const review = totem.getByRole("button", { name: "Review listing" });
  await review.and(page.locator(":not([aria-disabled=true])")).waitFor({ timeout: 15000 });

  const draft = page.getByRole("region", { name: "Listing preview" });
  const price = draft.getByRole("textbox", { name: "Price" });
  const note = draft.getByRole("textbox", { name: "Note" });
  const save = draft.getByRole("button", { name: "Save local draft" });
  assert.equal(await draft.count(), 0);
  await review.click();
  await draft.waitFor();
  assert.deepEqual([await inView(draft), await price.evaluate((input) => input === document.activeElement)], [true, true]);
  await price.fill("0.2 HR");
  await note.fill("half typed");

  // Scrolled away, the row's action brings the open draft back with what was typed.
  await page.evaluate(() => scrollTo(0, 0));
  assert.equal(await inView(draft), false);
  await review.click();
  assert.deepEqual([await inView(draft), await price.evaluate((input) => input === document.activeElement)], [true, true]);

  await page.clock.fastForward(ESTIMATE_LIFETIME);
  await save.and(page.locator("[aria-disabled=true]")).waitFor();
  assert.deepEqual([await price.inputValue(), await note.inputValue()], ["0.2 HR", "half typed"]);
  assert.equal(await draft.getByRole("status").textContent(), "Saved result · check again for current asks");
  assert.equal(await review.isDisabled(), true);
  await pictures(page, "draft-stale", { scrollTo: draft });

  await draft.getByRole("button", { name: "Close preview" }).click();
  await draft.waitFor({ state: "detached" });
  assert.deepEqual(errors, []);
}
