// Runs every *.browser.mjs file in this folder, or those whose names contain the first argument;
// each exports a default async function(context).
import { readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, serveFolder } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(here, "../../dist-orvane");
const only = process.argv[2] ?? "";
const files = readdirSync(here)
  .filter((f) => f.endsWith(".browser.mjs") && f.includes(only))
  .sort();
const PER_TEST_MS = 60000;

const server = await serveFolder(dist);
const browser = await launchBrowser();
let passed = 0;
let failed = 0;
for (const file of files) {
  const page = await browser.newPage();
  try {
    const { default: test } = await import(join(here, file));
    await Promise.race([test({ page, origin: server.origin }), new Promise((_, fail) => setTimeout(() => fail(new Error("timed out")), PER_TEST_MS))]);
    passed += 1;
    console.log(`ok ${file}`);
  } catch (error) {
    failed += 1;
    console.log(`FAILED ${file}: ${error?.stack ?? error}`);
  } finally {
    await page.close();
  }
}
await browser.close();
await server.close();
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
