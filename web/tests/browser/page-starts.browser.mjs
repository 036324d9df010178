import assert from "node:assert/strict";

export default async function pageStarts({ page, origin }) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${origin}/orvane.html`);
  await page.waitForSelector(".orvane-app", { timeout: 15000 });
  assert.equal(await page.locator("h1").textContent(), "Zarn Orvane");
  assert.deepEqual(errors, []);
}
