// The corruption panel in Chromium with the page's style sheet: both disclosures open, the calculator filled in,
// and the result line. Pictures go to build/screenshots for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { withFixturePage } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const screenshots = resolve(web, "../build/screenshots");

export default async function corruptionPanel({ page }) {
  await withFixturePage("corruption-panel", async (url) => {
    await page.setViewportSize({ width: 1000, height: 900 });
    await page.goto(url);
    const panel = page.getByRole("region", { name: "Corrupt or sell?" });
    await panel.waitFor();
    mkdirSync(screenshots, { recursive: true });
    await panel.screenshot({ path: join(screenshots, "corruption-panel.png") });

    const median = await page
      .locator(".ov-corruption-median")
      .first()
      .evaluate((node) => getComputedStyle(node).fontSize);
    assert.equal(median, "26px");
    await page.getByRole("button", { name: "Evidence and outcome breakdown" }).click();
    await page.getByRole("button", { name: "Advanced: scenario calculator" }).click();
    await page.getByLabel("Rare reroll value (WSS)").fill("2");
    await page.getByLabel("Modifier outcome value (WSS)").fill("20");
    await page.getByLabel("Socket outcome value (WSS)").fill("30");
    const result = page.locator(".ov-corruption-result p");
    assert.deepEqual(await result.allTextContents(), ["Net after shard cost: 17 WSS", "Difference versus selling: 6 WSS"]);
    await page.getByLabel("Modifier outcome value (WSS)").fill("20.05");
    assert.equal(await page.getByLabel("Modifier outcome value (WSS)").inputValue(), "20.05");
    await panel.screenshot({ path: join(screenshots, "corruption-panel-open.png") });
  });
}
