// The page build's one style sheet: its rule counts and the prefixed blur in the emitted file, then the
// fixture page of the window tests in Chromium: the computed-style checks, pointer and keyboard states
// and the narrow widths. A picture of the fixture goes to build/screenshots for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { buildWindowTestPage, serveFolder } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");
// The rules of the look, and those that keep the page still while what it shows comes and goes: the
// view kept by the page itself, the table's column widths, the places a row's changing cells keep and
// its actions' places, the table's scroll bar in sight, the selection bar's counts, the alerts'
// count that opens their list over the page, and the stash refresh's countdown over its button; and
// the focused row clear of the sticky selection bar.
// The table lays its actions out one to a line where it is narrow, and shows its scroll bar while it
// is narrower than its least width.
const RULES = 355;
const WIDTH_RULES = 29;
const WIDTHS = ["(max-width: 900px)", "(max-width: 560px)", "(max-width: 520px)"];
const TABLE_WIDTHS = { "(width < 960px)": 2, "(width < 720px)": 1 };

function rgb(hex) {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}

async function emittedSheet(page, origin) {
  const assets = readdirSync(join(web, "dist-orvane", "assets")).filter((f) => f.endsWith(".css"));
  assert.equal(assets.length, 1, "one style sheet in the page build");
  const text = readFileSync(join(web, "dist-orvane", "assets", assets[0]), "utf8");
  assert.match(text, /-webkit-backdrop-filter: blur\(4px\);\s*backdrop-filter: blur\(4px\);/);

  await page.goto(`${origin}/orvane.html`);
  const links = await page.$$eval('link[rel="stylesheet"]', (all) => all.map((l) => [l.getAttribute("href"), l.hasAttribute("crossorigin")]));
  assert.deepEqual(links, [[`/assets/${assets[0]}`, true]]);
  const counts = await page.evaluate(() => {
    const sheets = [...document.styleSheets];
    let rules = 0;
    const media = {};
    const containers = {};
    for (const rule of sheets[0].cssRules) {
      if (rule instanceof CSSStyleRule) rules += 1;
      if (rule instanceof CSSMediaRule || rule instanceof CSSContainerRule) {
        const inner = [...rule.cssRules].filter((r) => r instanceof CSSStyleRule).length;
        const conditions = rule instanceof CSSMediaRule ? media : containers;
        conditions[rule.conditionText] = (conditions[rule.conditionText] ?? 0) + inner;
        if (rule instanceof CSSMediaRule) rules += inner;
      }
    }
    return { sheets: sheets.length, rules, media, containers };
  });
  assert.equal(counts.sheets, 1);
  assert.equal(counts.rules, RULES);
  assert.deepEqual(counts.containers, TABLE_WIDTHS);
  // The table's rail shows below its least width: the container's condition holds the token's value.
  await page.locator(".orvane-app").first().waitFor();
  const least = await page.evaluate(() => getComputedStyle(document.querySelector(".orvane-app")).getPropertyValue("--ov-table-least-width").trim());
  assert.ok(`(width < ${least})` in TABLE_WIDTHS, `a container condition at the table's least width, ${least}`);
  assert.deepEqual(Object.keys(counts.media).sort(), [...WIDTHS].sort());
  assert.equal(
    Object.values(counts.media).reduce((a, b) => a + b, 0),
    WIDTH_RULES,
  );
}

async function styleOf(page, selector, properties) {
  return page.$eval(selector, (el, props) => Object.fromEntries(props.map((p) => [p, getComputedStyle(el).getPropertyValue(p)])), properties);
}

async function pointerStates(page) {
  const hovered = { "background-color": rgb("#343e34"), "border-top-color": rgb("#70836d") };
  for (const selector of ["#plain-button", "#row-link", "#glyph", "#toggle-closed"]) {
    await page.hover(selector);
    assert.deepEqual(await styleOf(page, selector, Object.keys(hovered)), hovered, `hover ${selector}`);
  }
  await page.hover("#tab-active");
  assert.deepEqual(await styleOf(page, "#tab-active", ["border-bottom-color", "color"]), { "border-bottom-color": rgb("#70836d"), color: rgb("#e1d0a3") });
  await page.hover("#primary");
  assert.deepEqual(await styleOf(page, "#primary", ["background-color", "border-top-color"]), {
    "background-color": rgb("#e4d5a9"),
    "border-top-color": rgb("#e4d5a9"),
  });
  await page.hover("#disabled-button", { force: true });
  assert.deepEqual(await styleOf(page, "#disabled-button", ["background-color", "opacity", "cursor"]), {
    "background-color": rgb("#242b25"),
    opacity: "0.4",
    cursor: "not-allowed",
  });
  await page.$$eval("#dialog, #backdrop", (all) => all.forEach((el) => (el.hidden = false)));
  await page.hover("#value-point");
  assert.deepEqual(await styleOf(page, "#value-point", ["outline-color", "outline-offset", "background-color"]), {
    "outline-color": rgb("#eee8d7"),
    "outline-offset": "2px",
    "background-color": rgb("#343e34"),
  });
}

async function keyboardFocus(page) {
  const rings = [
    ["#plain-button", rgb("#d3bb83"), "3px"],
    ["#filter-search", rgb("#d3bb83"), "3px"],
    ["#connection-select", rgb("#d3bb83"), "3px"],
    ["#inspection-close", rgb("#d3bb83"), "1px"],
  ];
  await page.mouse.move(0, 0);
  for (const [selector, colour, offset] of rings) {
    await page.keyboard.press("Shift");
    await page.focus(selector);
    assert.deepEqual(
      await styleOf(page, selector, ["outline-style", "outline-width", "outline-color", "outline-offset"]),
      {
        "outline-style": "solid",
        "outline-width": "2px",
        "outline-color": colour,
        "outline-offset": offset,
      },
      `focus ${selector}`,
    );
  }
  await page.$eval("#plain-button", (el) => el.blur());
}

async function narrowWidths(page) {
  await page.setViewportSize({ width: 900, height: 760 });
  assert.equal((await styleOf(page, "#intro", ["flex-direction"]))["flex-direction"], "column");
  assert.equal((await styleOf(page, "#list-text", ["flex-basis"]))["flex-basis"], "0%");
  await page.setViewportSize({ width: 560, height: 760 });
  assert.deepEqual(await styleOf(page, "#list-text", ["flex-basis"]), { "flex-basis": "100%" });
  assert.deepEqual(await styleOf(page, "#content", ["padding-top", "padding-left"]), { "padding-top": "24px", "padding-left": "16px" });
  assert.deepEqual(await styleOf(page, "#headline", ["font-size"]), { "font-size": "28px" });
  assert.deepEqual(await styleOf(page, "#shortcut", ["right", "bottom"]), { right: "12px", bottom: "12px" });
  const columns = (await styleOf(page, "#metrics", ["grid-template-columns"]))["grid-template-columns"];
  assert.equal(columns.split(" ").length, 2, columns);
  assert.equal((await styleOf(page, ".ov-value-chart", ["padding-left"]))["padding-left"], "14px");
  await page.setViewportSize({ width: 520, height: 760 });
  assert.deepEqual(await styleOf(page, ".ov-value-chart", ["padding-left", "padding-right"]), { "padding-left": "10px", "padding-right": "10px" });
}

export default async function styleSheet({ page, origin }) {
  await emittedSheet(page, origin);

  const out = mkdtempSync(join(tmpdir(), "style-sheet-"));
  try {
    await buildWindowTestPage("style", out);
    const server = await serveFolder(out);
    try {
      await page.setViewportSize({ width: 1100, height: 760 });
      await page.goto(`${server.origin}/orvane.html`);
      await page.waitForFunction(() => Array.isArray(globalThis.styleFailures));
      assert.deepEqual(await page.evaluate(() => globalThis.styleFailures), []);
      mkdirSync(screenshots, { recursive: true });
      await page.screenshot({ path: join(screenshots, "style-sheet-dialog-chromium.png") });
      await page.$$eval("#dialog, #backdrop", (all) => all.forEach((el) => (el.hidden = true)));
      await page.screenshot({ path: join(screenshots, "style-sheet-chromium.png"), fullPage: true });
      await pointerStates(page);
      await keyboardFocus(page);
      await narrowWidths(page);
      await page.screenshot({ path: join(screenshots, "style-sheet-chromium-520.png"), fullPage: true });
    } finally {
      await server.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
