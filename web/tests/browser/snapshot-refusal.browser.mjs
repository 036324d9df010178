// A refused snapshot file in local mode: the banner shows one problem per line, every one of them in
// sight, and the same refusal again visibly leaves the screen and comes back.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { pictures } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [sample] = JSON.parse(readFileSync(resolve(here, "../../src/pages/orvane/fixtures/session.json"), "utf8"));

const PROBLEMS = [
  "id: Too small: expected string to have >=1 characters",
  "realm.account: Too small: expected string to have >=1 characters",
  "observedAt: Too small: expected number to be >=0",
];
/** Long enough for a person to see the banner go before the same refusal comes back. */
const SEEN_MS = 150;
const refused = {
  name: "refused.json",
  mimeType: "application/json",
  buffer: Buffer.from(JSON.stringify({ ...sample, id: "", observedAt: -1, realm: { ...sample.realm, account: "" } })),
};

/**
 * The banner's text lines a person sees, with the banner brought into view: the distinct tops of its
 * text's line boxes that lie inside both the banner's box and the window.
 */
const linesInSight = (banner) =>
  banner.evaluate((element) => {
    element.scrollIntoView({ block: "nearest" });
    const box = element.getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(element);
    const seen = [...range.getClientRects()].filter((rect) => rect.top >= Math.max(box.top, 0) - 1 && rect.bottom <= Math.min(box.bottom, innerHeight) + 1);
    return new Set(seen.map((rect) => Math.round(rect.top))).size;
  });

export default async function snapshotRefusal({ page, origin }) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.waitForSelector("main.orvane-app", { timeout: 15000 });
  const input = page.locator('input[type="file"]');
  const banner = page.getByRole("alert");
  const importDone = () => page.locator(".ov-import-actions button.ov-primary:not([aria-disabled=true])").waitFor();

  await input.setInputFiles(refused);
  await banner.waitFor();
  await importDone();
  assert.equal(await banner.textContent(), PROBLEMS.join("\n"));
  for (const width of [1100, 560]) {
    await page.setViewportSize({ width, height: 900 });
    assert.equal(await linesInSight(banner), PROBLEMS.length, `every problem in sight at ${width} px`);
  }
  await page.setViewportSize({ width: 1100, height: 900 });
  await pictures(page, "snapshot-refusal", { scrollTo: banner });

  // Every painted frame from here on records when it ran and whether the banner was on the screen.
  await page.evaluate(() => {
    window.bannerFrames = [];
    const record = (time) => {
      window.bannerFrames.push([time, document.querySelector('[role="alert"]') !== null]);
      requestAnimationFrame(record);
    };
    requestAnimationFrame(record);
  });
  await page.waitForFunction(() => window.bannerFrames.length > 0);
  await input.setInputFiles(refused);
  await importDone();
  await banner.waitFor();
  await page.waitForFunction(() => window.bannerFrames.at(-1)?.[1]);
  const frames = await page.evaluate(() => window.bannerFrames);
  const gone = frames.findIndex(([, shown]) => !shown);
  const back = frames.findIndex(([, shown], index) => index > gone && shown);
  assert.ok(gone > 0 && back > gone, "the banner leaves the screen and comes back");
  assert.ok(frames[back][0] - frames[gone][0] >= SEEN_MS, `the banner off the screen for ${frames[back][0] - frames[gone][0]} ms`);
  assert.equal(await banner.textContent(), PROBLEMS.join("\n"));
  assert.deepEqual(errors, []);
}
