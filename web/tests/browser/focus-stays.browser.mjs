// The focus moves only as the direct answer to the person's key or click, never later by itself. In
// local mode with the built page and the page's clock moved on: "Clear filters", unavailable once it
// has cleared them, keeps the focus, so a Space meant for a box lands on the box; after a click on
// the page's background nothing takes the focus as an estimate ages; the affix search closes onto its
// row's action, unavailable while the check it started runs, and the focus stays there; a row's price
// check that goes with its check hands the focus to the saved check that takes its place; the
// alerts' list, closed as its alert aged away, stays closed as a check raises an alert again.
import assert from "node:assert/strict";

const ESTIMATE_AGED = "10:01";

/** Records every element that takes the focus, by its label or text. */
function recordFocus() {
  window.focusLog = [];
  document.addEventListener("focusin", (event) => {
    const control = event.target;
    window.focusLog.push((control.getAttribute("aria-label") ?? control.labels?.[0]?.textContent ?? control.textContent).trim());
  });
}

/** The focus moves since the last call. */
const moves = (page) => page.evaluate(() => window.focusLog.splice(0));

const focused = (page) =>
  page.evaluate(() => {
    const control = document.activeElement;
    if (!control || control === document.body) return null;
    return (control.getAttribute("aria-label") ?? control.labels?.[0]?.textContent ?? control.textContent).trim();
  });

/** A point of the page's own background: inside the workspace, on nothing that takes the focus or a click. */
const background = (page) =>
  page.evaluate(() => {
    for (let y = 40; y < innerHeight - 40; y += 12) {
      for (let x = 12; x < innerWidth - 12; x += 12) {
        const hit = document.elementFromPoint(x, y);
        if (hit?.closest(".orvane-app") && !hit.closest("button, input, select, textarea, label, a, summary, [tabindex], table")) return { x, y };
      }
    }
    throw new Error("no background in sight");
  });

export default async function focusStays({ page, origin }) {
  await page.clock.install();
  await page.addInitScript(recordFocus);
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.getByRole("button", { name: "Load sample stash" }).click();
  const totem = page.locator("tbody tr", { hasText: "Sacred Totem" });
  await totem.waitFor();

  // The row's check with Enter: its price check goes, the saved check takes its place and the focus.
  await totem.getByRole("button", { name: "Price check Sacred Totem" }).focus();
  await moves(page);
  await page.keyboard.press("Enter");
  await totem.getByRole("button", { name: "View saved price check for Sacred Totem" }).waitFor();
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "View saved price check for Sacred Totem");
  assert.deepEqual(await moves(page), ["View saved price check for Sacred Totem"], "the focus after a row's check");

  const search = page.getByRole("searchbox");
  const clear = page.getByRole("button", { name: "Clear filters" });
  const selectedOnly = page.getByRole("checkbox", { name: "Selected items only" });

  // "Clear filters" pressed, then the page's background clicked: as the estimate ages, nothing takes the focus.
  await search.fill("a");
  await clear.focus();
  await page.keyboard.press("Enter");
  assert.equal(await search.inputValue(), "");
  const spot = await background(page);
  await page.mouse.click(spot.x, spot.y);
  assert.equal(await focused(page), null, "the background click leaves the focus with the page");
  await moves(page);
  await page.clock.fastForward(ESTIMATE_AGED);
  await totem.getByText("Saved result · check again for current asks").waitFor();
  await page.clock.runFor(1000);
  assert.deepEqual([await focused(page), await moves(page)], [null, []], "the focus as an estimate ages");

  // "Clear filters" keeps the focus once it has cleared them; a Space on it does nothing, and the box's Spaces are the box's.
  await search.fill("a");
  await clear.focus();
  await page.keyboard.press("Enter");
  await page.keyboard.press("Space");
  assert.equal(await focused(page), "Clear filters", "the focus after clearing the filters");
  assert.equal(await clear.getAttribute("aria-disabled"), "true");
  await selectedOnly.focus();
  await moves(page);
  await page.keyboard.press("Space");
  assert.equal(await selectedOnly.isChecked(), true);
  assert.equal(await clear.getAttribute("aria-disabled"), null);
  await page.keyboard.press("Space");
  assert.deepEqual([await selectedOnly.isChecked(), await focused(page), await moves(page)], [false, "Selected items only", []]);

  // The affix search closes onto its row's action, unavailable while its check runs: the focus goes there and stays.
  const ring = page.locator("tbody tr", { hasText: "Rare ring" });
  await ring.getByRole("button", { name: "Price check Rare ring" }).click();
  const affixes = page.getByRole("dialog", { name: "Choose search affixes: Rare ring" });
  await affixes.getByRole("button", { name: "Check this search" }).focus();
  await moves(page);
  await page.keyboard.press("Enter");
  await affixes.waitFor({ state: "detached" });
  await ring.getByRole("button", { name: "View saved price check for Rare ring" }).waitFor();
  await page.clock.runFor(1000);
  assert.deepEqual(
    [await focused(page), await moves(page)],
    // One move, to the action as it stood then; its check done, it offers to refine the search.
    ["Refine search for Rare ring", ["Price check Rare ring"]],
    "the focus after the affix search's check",
  );

  // The alerts' list opened, then closed as its alerts age away: a check that raises alerts again
  // leaves it closed and the focus where it was.
  const alerts = page.getByRole("button", { name: /^Threshold alerts/ });
  const raised = alerts.filter({ hasText: /[1-9]$/ });
  const list = page.locator(".ov-alert-popover");
  const checkSelected = page.getByRole("button", { name: "Price check selected" });
  await totem.getByRole("checkbox").check();
  await checkSelected.click();
  await raised.waitFor();
  await alerts.click();
  await list.waitFor();
  await page.clock.fastForward(ESTIMATE_AGED);
  await list.waitFor({ state: "detached" });
  await checkSelected.focus();
  await moves(page);
  await page.keyboard.press("Enter");
  await raised.waitFor();
  await page.clock.runFor(1000);
  assert.deepEqual([await list.count(), await moves(page)], [0, []], "the alerts' list and the focus as a check raises alerts again");
}
