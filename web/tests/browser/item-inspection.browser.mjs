// The item inspection frame in Chromium over the window tests' fixture page: hover with the close
// delay, pinning, focus and its return, dismissal, the wheel kept inside the frame, and the
// trigger's picture served from the page build. A picture goes to build/screenshots.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { buildWindowTestPage, serveFolder } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");
const CLOSE_DELAY_MS = 140;
// The close timer may fire late on a busy machine, never early.
const LATE_MARGIN_MS = 1500;
const FRAME = ".ov-item-inspection";
const TRIGGER = ".ov-inspect-trigger";

const frameCount = (page) => page.locator(FRAME).count();

async function expectOpen(page, open, what) {
  assert.equal(await frameCount(page), open ? 1 : 0, what);
}

/** Leaves the trigger and measures, in the page's own clock, how long the frame stays. */
async function measuredCloseDelay(page) {
  await page.evaluate(
    ([trigger, frame]) =>
      new Promise((ready) => {
        const probe = (window.__closeProbe = {});
        document.querySelector(trigger).addEventListener("pointerleave", () => (probe.left = performance.now()), { once: true });
        new MutationObserver((_, observer) => {
          if (!document.querySelector(frame)) {
            probe.closed = performance.now();
            observer.disconnect();
          }
        }).observe(document.body, { childList: true, subtree: true });
        ready();
      }),
    [TRIGGER, FRAME],
  );
  await page.mouse.move(5, 5);
  await page.waitForFunction(() => window.__closeProbe.closed !== undefined, null, { timeout: 5000 });
  return page.evaluate(() => window.__closeProbe.closed - window.__closeProbe.left);
}

async function hoverAndDelay(page) {
  await page.hover(TRIGGER);
  await page.waitForSelector(FRAME);
  const frame = await page.locator(FRAME).boundingBox();
  const trigger = await page.locator(TRIGGER).boundingBox();
  assert.equal(Math.round(frame.x), Math.round(trigger.x + trigger.width + 10), "the frame opens right of the trigger");
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: join(screenshots, "item-inspection.png") });
  const delay = await measuredCloseDelay(page);
  assert.ok(delay >= CLOSE_DELAY_MS - 5 && delay < CLOSE_DELAY_MS + LATE_MARGIN_MS, `closed after ${delay} ms`);

  // Reaching the frame within the delay keeps it open; leaving the frame closes it.
  await page.hover(TRIGGER);
  await page.waitForSelector(FRAME);
  const box = await page.locator(FRAME).boundingBox();
  await page.mouse.move(box.x + 40, box.y + 40, { steps: 2 });
  await page.waitForTimeout(CLOSE_DELAY_MS * 3);
  await expectOpen(page, true, "open while the pointer is in the frame");
  await page.mouse.move(5, 5);
  await page.waitForSelector(FRAME, { state: "detached" });
}

async function pinning(page) {
  await page.click(TRIGGER);
  await page.mouse.move(5, 5);
  await page.waitForTimeout(CLOSE_DELAY_MS * 3);
  await expectOpen(page, true, "a pinned frame ignores leaving");
  await page.click(TRIGGER);
  await expectOpen(page, false, "a second click closes");

  await page.click(TRIGGER);
  await page.waitForSelector(FRAME);
  // The frame hears presses outside it from the page's turn after it opened (so that the press that
  // opened it does not close it), which a busy machine may give after the next press.
  await page.evaluate(() => new Promise((turned) => setTimeout(turned, 0)));
  await page.mouse.click(5, 5);
  await expectOpen(page, false, "a pointer pressed outside closes");
}

async function focusAndReturn(page) {
  await page.focus("#elsewhere");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await page.evaluate(() => document.activeElement?.className), "ov-inspect-trigger ov-glyph rare");
  await page.waitForSelector(FRAME);
  await page.keyboard.press("Escape");
  await expectOpen(page, false, "Escape closes");

  await page.click(TRIGGER);
  await page.focus(".ov-inspect-close");
  await page.keyboard.press("Enter");
  await page.waitForSelector(FRAME, { state: "detached" });
  await page.waitForFunction((trigger) => document.activeElement === document.querySelector(trigger), TRIGGER);
  await page.waitForTimeout(CLOSE_DELAY_MS * 2);
  await expectOpen(page, false, "returning focus does not reopen the frame");
  await page.$eval(TRIGGER, (el) => el.blur());
}

async function wheelStaysInside(page) {
  await page.setViewportSize({ width: 900, height: 420 });
  await page.evaluate(() => {
    window.scrollTo(0, 60);
    window.__documentWheels = 0;
    document.addEventListener("wheel", () => (window.__documentWheels += 1));
  });
  await page.click(TRIGGER);
  await page.waitForSelector(FRAME);
  const before = await page.evaluate(() => window.scrollY);
  const box = await page.locator(FRAME).boundingBox();
  assert.ok(box.height <= 420 - 16, `frame height ${box.height}`);
  await page.mouse.move(box.x + 60, box.y + 60);
  for (let turn = 0; turn < 6; turn += 1) await page.mouse.wheel(0, 400);
  await page.waitForTimeout(300);
  const after = await page.evaluate(
    ([frame]) => ({ scrollY: window.scrollY, frameTop: document.querySelector(frame).scrollTop, wheels: window.__documentWheels }),
    [FRAME],
  );
  assert.equal(after.scrollY, before, "the page behind does not scroll");
  assert.ok(after.frameTop > 0, "the frame itself scrolls");
  assert.equal(after.wheels, 0, "no wheel event leaves the frame");
  await page.screenshot({ path: join(screenshots, "item-inspection-scrolled.png") });
  await page.click(TRIGGER);
}

export default async function itemInspection({ page }) {
  const out = mkdtempSync(join(tmpdir(), "item-inspection-"));
  try {
    await buildWindowTestPage("inspection", out);
    const server = await serveFolder(out);
    try {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.setViewportSize({ width: 1100, height: 760 });
      await page.goto(`${server.origin}/orvane.html`);
      await page.waitForFunction((trigger) => document.querySelector(`${trigger} img`)?.complete, TRIGGER);
      const picture = await page.$eval(`${TRIGGER} img`, (img) => [new URL(img.src).pathname, img.naturalWidth]);
      assert.deepEqual(picture, ["/orvane-items/invcap.png", 56]);

      await hoverAndDelay(page);
      await pinning(page);
      await focusAndReturn(page);
      await wheelStaysInside(page);
      assert.deepEqual(errors, []);
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
