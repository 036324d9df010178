// Texts from a snapshot file that hold a right-to-left override left open: each is shown as it came,
// and the page's own words beside it still read left to right.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { SCREENSHOTS } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [sample] = JSON.parse(readFileSync(resolve(here, "../../src/pages/orvane/fixtures/session.json"), "utf8"));

/** U+202E RIGHT-TO-LEFT OVERRIDE, with no U+202C to end it. */
const OVERRIDE = "\u202e";
const ACCOUNT = `${OVERRIDE}Kell`;
const QUALITY = `${OVERRIDE}unique`;
const SOURCE = `${OVERRIDE}shared:1`;

const observedAt = sample.observedAt;
const snapshot = {
  ...sample,
  realm: { ...sample.realm, account: ACCOUNT },
  sources: [{ id: SOURCE, status: "fresh", observedAt }],
  items: [{ ...sample.items[0], sourceId: SOURCE, attributes: { ...sample.items[0].attributes, quality: QUALITY } }],
  currency: [],
};

/** Where an outside text stands beside the page's own words: the element, the outside text and a word after it. */
const CASES = [
  ["the account in the realm line", ".ov-realm > span:first-child", ACCOUNT, "Season"],
  ["the quality in the item's row", ".ov-item small", QUALITY, "Tracked"],
  ["the source in its status line", ".ov-source-status p", SOURCE, "Fresh"],
];

/**
 * Within the first element matching selector that holds the outside text: its text, where the
 * outside text ends on the screen, and where the first and last characters of word stand.
 */
const layout = (page, selector, outside, word) =>
  page.evaluate(
    ({ selector, outside, word }) => {
      const element = [...document.querySelectorAll(selector)].find((node) => node.textContent.includes(outside));
      if (!element) return null;
      const box = (node, start, end) => {
        const range = document.createRange();
        range.setStart(node, start);
        range.setEnd(node, end);
        return range.getBoundingClientRect();
      };
      const nodes = [];
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node);
      const own = nodes.find((node) => node.data.includes(outside));
      // The word is looked for after the outside text, in the same text node or a later one.
      const after = nodes.slice(nodes.indexOf(own));
      const at = after.findIndex((node, index) => node.data.indexOf(word, index === 0 ? node.data.indexOf(outside) + outside.length : 0) >= 0);
      if (!own || at < 0) return { text: element.textContent };
      const node = after[at];
      const start = node.data.indexOf(word, at === 0 ? node.data.indexOf(outside) + outside.length : 0);
      const from = own.data.indexOf(outside);
      return {
        text: element.textContent,
        outsideEnd: box(own, from, from + outside.length).right,
        first: box(node, start, start + 1).left,
        last: box(node, start + word.length - 1, start + word.length).left,
      };
    },
    { selector, outside, word },
  );

export default async function outsideTexts({ page, origin }) {
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.goto(`${origin}/orvane.html`);
  await page.waitForSelector("main.orvane-app", { timeout: 15000 });
  await page.getByRole("button", { name: "Load sample stash" }).waitFor();
  await page.locator('input[type="file"]').setInputFiles({ name: "stash.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(snapshot)) });
  await page.locator(".ov-item small").first().waitFor();
  await page.locator(".ov-source-status summary").click();

  const faults = [];
  for (const [name, selector, outside, word] of CASES) {
    const shown = await layout(page, selector, outside, word);
    if (!shown?.text.includes(outside)) faults.push(`${name} is not shown as it came: ${JSON.stringify(shown?.text)}`);
    else if (shown.first === undefined) faults.push(`${name} has no "${word}" after it`);
    else if (!(shown.first < shown.last)) faults.push(`${name} turns "${word}" after it round`);
    else if (!(shown.outsideEnd <= shown.first)) faults.push(`${name} moves "${word}" after it in front of it`);
  }
  assert.deepEqual(faults, []);
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: join(SCREENSHOTS, "outside-texts-chromium.png") });
}
