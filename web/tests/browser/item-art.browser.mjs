// The shipped pictures are in the page build, and a thumbnail resolved through the manifest shows its picture.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { withFixturePage } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, "../..");
const FOLDERS = ["orvane-items", "runes", "currency", "ubers"];

export default async function itemArt({ page, origin }) {
  for (const folder of FOLDERS) {
    assert.deepEqual(readdirSync(join(web, "dist-orvane", folder)).sort(), readdirSync(join(web, "public", folder)).sort(), folder);
  }
  for (const path of ["/orvane-items/invcap.png", "/runes/Ber_Rune.png", "/ubers/Trang_Ouls_Jawbone.png", "/logo2.png"]) {
    const answer = await page.request.get(`${origin}${path}`);
    assert.equal(answer.status(), 200, path);
    assert.equal(answer.headers()["content-type"], "image/png", path);
  }

  await withFixturePage("item-thumbnail", async (url) => {
    await page.goto(url);
    await page.waitForFunction(() => [...document.images].length === 4 && [...document.images].every((img) => img.complete));
    const shown = await page.$$eval("img", (imgs) => imgs.map((img) => [new URL(img.src).pathname, img.naturalWidth, img.naturalHeight]));
    assert.deepEqual(shown, [
      ["/orvane-items/akaratdevotion.png", 28, 84],
      ["/orvane-items/invcap.png", 56, 56],
      ["/runes/Ber_Rune.png", 28, 28],
      ["/currency/Larzuks_Puzzlebox.png", 28, 28],
    ]);
  });
}
