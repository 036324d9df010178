// The workspace walked with the keyboard alone (Tab, Shift+Tab, Enter, Space, Escape, and the digits
// of a threshold): a control unavailable after its own action keeps the focus, and wherever a control
// that held it closes or goes, the focus stays where the user is and in view. In local mode with the
// built page: the samples, a row's check, the local draft from a row and from the alerts (also once
// the alert has gone), the affix search from a row and from a saved check, "Price check selected",
// "Deselect all" and an import; in live mode with the window tests' live workspace: "Manage listing",
// a long saved check, whose first control Tab wraps round to, and the listing dialog opened from it.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { buildWindowTestPage, serveFolder } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const samples = JSON.parse(readFileSync(resolve(here, "../../src/pages/orvane/fixtures/session.json"), "utf8"));
const MAX_STOPS = 80;
/** How often Escape is pressed in a dialog that has not closed, and how long each press is given to close it. */
const ESCAPE_PRESSES = 5;
const ESCAPE_WAIT_MS = 2000;

/** The focused element's name (its label, else its text), and whether it lies inside the viewport and inside any dialog around it. */
const focus = (page) =>
  page.evaluate(() => {
    const focused = document.activeElement;
    if (!focused || focused === document.body) return { name: null, inView: false };
    const place = focused.getBoundingClientRect();
    const frames = [{ top: 0, bottom: innerHeight }];
    const dialog = focused.closest('[role="dialog"]');
    if (dialog) frames.push(dialog.getBoundingClientRect());
    const inView = frames.every((frame) => place.top >= frame.top - 1 && place.bottom <= frame.bottom + 1);
    const name = focused.getAttribute("aria-label") ?? focused.labels?.[0]?.textContent ?? focused.textContent;
    return { name: name.trim(), inView };
  });

/** The alerts' count as a button's name: its label and the count. */
const ALERTS = (count) => `Threshold alerts${count}`;

/** Waits until the focus rests on the control of that name, then asserts that it is in view. */
async function focusIs(page, name, step) {
  const deadline = Date.now() + 10000;
  let now = await focus(page);
  while (now.name !== name && Date.now() < deadline) {
    await page.waitForTimeout(50);
    now = await focus(page);
  }
  assert.equal(now.name, name, `the focus after ${step}`);
  assert.ok(now.inView, `${name} in view after ${step}`);
}

/**
 * Closes the dialog of that name with Escape, pressed again while it stays open: the dialog hears
 * Escape only once it knows itself the topmost layer, a render or two after it took the focus (the
 * dialog it replaced leaves the stack in that render's effects), and a key pressed before then is
 * dropped. On a busy machine that can be after the focus has moved in.
 */
async function escapeFrom(page, name) {
  const dialog = page.getByRole("dialog", { name });
  await dialog.waitFor();
  await page.waitForFunction((shown) => shown.contains(document.activeElement), await dialog.elementHandle(), { timeout: 10000 });
  for (let press = 0; press < ESCAPE_PRESSES; press += 1) {
    await page.keyboard.press("Escape");
    try {
      await dialog.waitFor({ state: "detached", timeout: ESCAPE_WAIT_MS });
      return;
    } catch {
      // Still open: the key came before the dialog listened for it.
    }
  }
  throw new Error(`Escape never closed the dialog ${name}`);
}

/** Presses the key until the focus reaches the control of that name. */
async function moveTo(page, name, key = "Tab") {
  for (let stop = 0; stop < MAX_STOPS; stop += 1) {
    await page.keyboard.press(key);
    if ((await focus(page)).name === name) return;
  }
  throw new Error(`${key} never reached ${name}`);
}

export default async function keyboardWalk({ page, origin }) {
  await local(page, origin);
  await live(page);
}

async function local(page, origin) {
  // Listened for from the start: the browser's file chooser is caught only once a listener is in place.
  const chooser = new Promise((chosen) => page.once("filechooser", chosen));
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.getByRole("button", { name: "Load sample stash" }).waitFor();

  // The samples one after another from the same button; the last makes it unavailable for good, and it keeps the focus.
  await moveTo(page, "Load sample stash");
  await page.keyboard.press("Enter");
  await focusIs(page, "Next sample snapshot", "the first sample");
  await page.keyboard.press("Enter");
  await page.locator("tbody tr", { hasText: "Sample boots" }).waitFor();
  await focusIs(page, "Next sample snapshot", "the second sample");
  await page.keyboard.press("Enter");
  await page.getByRole("button", { name: "Sample sequence complete" }).waitFor();
  await focusIs(page, "Sample sequence complete", "the last sample");

  // A row's check: its price action goes once the item has a saved check, which takes its place and the focus.
  await moveTo(page, "Price check Sacred Totem");
  await page.keyboard.press("Enter");
  await focusIs(page, "View saved price check for Sacred Totem", "a row's check");

  // The local draft goes back to the control that opened it, saved with Enter or closed with its ×.
  await moveTo(page, "Review listing");
  await page.keyboard.press("Enter");
  await focusIs(page, "Price", "the draft's opening");
  await page.keyboard.press("Enter");
  await focusIs(page, "Review listing", "the draft's save");
  // The alerts open from their count; the draft opened from one gives the focus back to the count.
  await moveTo(page, ALERTS(1), "Shift+Tab");
  await page.keyboard.press("Enter");
  await focusIs(page, "Review Sacred Totem", "the alerts' opening");
  await page.keyboard.press("Enter");
  await focusIs(page, "Price", "the draft's opening from the alert");
  await moveTo(page, "Close preview", "Shift+Tab");
  await page.keyboard.press("Enter");
  await focusIs(page, ALERTS(1), "the draft's close");
  // Opened from the alert, which a higher threshold then takes away: the count, unavailable now, keeps the focus.
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await focusIs(page, "Price", "the draft's opening from the alert");
  await moveTo(page, "Only surface the items worth a look.", "Shift+Tab");
  await page.keyboard.type("50");
  await page.keyboard.press("Enter");
  await page.locator(".ov-settings small", { hasText: "Current threshold: 50 HR" }).waitFor();
  await moveTo(page, "Close preview");
  await page.keyboard.press("Enter");
  await focusIs(page, ALERTS(0), "the draft's close once its alert has gone");

  // The affix search goes back to the item's row action, submitted or dismissed.
  await moveTo(page, "Price check Rare ring");
  await page.keyboard.press("Enter");
  await moveTo(page, "Check this search");
  await page.keyboard.press("Enter");
  await focusIs(page, "Refine search for Rare ring", "the affix search's check");
  await moveTo(page, "View saved price check for Rare ring");
  await page.keyboard.press("Enter");
  await moveTo(page, "Refine search");
  await page.keyboard.press("Enter");
  await escapeFrom(page, "Choose search affixes: Rare ring");
  await focusIs(page, "Refine search for Rare ring", "Escape in the affix search opened from a saved check");

  // "Price check selected" is unavailable while its check runs, "Deselect all" once nothing is selected: each keeps the focus.
  await moveTo(page, "Select Sample armor");
  await page.keyboard.press("Space");
  await moveTo(page, "Price check selected", "Shift+Tab");
  await page.keyboard.press("Enter");
  await page.locator("tr", { hasText: "Sample armor" }).getByRole("button", { name: "View saved price check for Sample armor" }).waitFor();
  await focusIs(page, "Price check selected", "the selection's check");
  await moveTo(page, "Deselect all", "Shift+Tab");
  await page.keyboard.press("Enter");
  await focusIs(page, "Deselect all", "the selection emptied");

  // An import opens the file's own workspace, with the focus on its import button.
  await moveTo(page, "Import snapshot", "Shift+Tab");
  await page.keyboard.press("Enter");
  const imported = { ...samples[0], id: "keyboard-import", realm: { ...samples[0].realm, account: "Imported" } };
  await (await chooser).setFiles({ name: "stash.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(imported)) });
  await page.locator(".ov-realm > span", { hasText: "● Imported" }).waitFor();
  await page.locator(".ov-import-actions button.ov-primary:not([aria-disabled=true])").waitFor();
  await focusIs(page, "Import snapshot", "an import");
}

async function live(page) {
  const out = mkdtempSync(join(tmpdir(), "keyboard-walk-"));
  try {
    await buildWindowTestPage("workspace", out);
    const server = await serveFolder(out);
    try {
      // Low enough that the saved check scrolls inside its dialog.
      await page.setViewportSize({ width: 1100, height: 600 });
      await page.goto(`${server.origin}/orvane.html?live`);
      await page.locator(".ov-source-status").waitFor({ timeout: 15000 });

      // The row's action goes with the inventory: the focus is on the listings tab it opened.
      await moveTo(page, "Manage listing");
      await page.keyboard.press("Enter");
      await page.locator(".ov-listings-panel").waitFor();
      await focusIs(page, "Listings", "Manage listing");
      await moveTo(page, "Inventory", "Shift+Tab");
      await page.keyboard.press("Enter");

      // Round from the dialog's last control to its first, which comes into view.
      await moveTo(page, "View saved price check for Harlequin Crest");
      const pageScroll = await page.evaluate(() => scrollY);
      await page.keyboard.press("Enter");
      const result = page.getByRole("dialog", { name: "Harlequin Crest" });
      await result.waitFor();
      assert.ok(await result.evaluate((dialog) => dialog.scrollHeight > dialog.clientHeight + 200), "the saved check scrolls");
      await moveTo(page, "Close preview");
      await focusIs(page, "Close preview", "Tab round the saved check");
      assert.equal(await page.evaluate(() => scrollY), pageScroll, "the page behind the dialog stays where it was");
      await page.keyboard.press("Escape");
      await focusIs(page, "View saved price check for Harlequin Crest", "the saved check's close");

      // The listing dialog opened from the saved check, whose button goes with it, gives the focus to the row's listing action.
      await page.keyboard.press("Enter");
      await result.waitFor();
      await moveTo(page, "Review listing");
      await page.keyboard.press("Enter");
      await escapeFrom(page, "Review market listing");
      await focusIs(page, "Review listing", "the listing dialog opened from a saved check");
      assert.equal(await page.evaluate(() => document.activeElement.closest("tr")?.textContent.includes("Harlequin Crest")), true);
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
