// The folder rules of the page's logic (npm run check:folders): the ledger is the ground floor and
// the domain folders under lib/ depend one way, tests included. What the ledger's tests take from the
// shared test helpers is checked apart (.dependency-cruiser-test-helpers.mjs): the helpers build on
// every folder, so their imports would close circles that are not the folders' own.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

// dependency-cruiser reads TypeScript only from beside itself; one that finds the page's TypeScript 7,
// which has no compiler API, misses imports without a word. The lock file keeps it in lint/node_modules.
const ownTypeScript = createRequire(import.meta.url).resolve("typescript");
const cruisersTypeScript = createRequire(import.meta.resolve("dependency-cruiser")).resolve("typescript");
if (cruisersTypeScript !== ownTypeScript) {
  throw new Error(`dependency-cruiser reads ${cruisersTypeScript}, not the lint workspace's TypeScript: install it in web/lint/node_modules`);
}

export const LIB = "^src/pages/orvane/lib/";

export const CRUISE_OPTIONS = {
  baseDir: "..",
  // A type import ties two folders as much as a value import does.
  tsPreCompilationDeps: true,
  tsConfig: { fileName: fileURLToPath(new URL("resolve.tsconfig.json", import.meta.url)) },
};

export default {
  forbidden: [
    {
      name: "ledger-ground-floor",
      comment: "The ledger's modules and tests import no domain folder: every domain builds on the ledger.",
      severity: "error",
      from: { path: `${LIB}ledger/` },
      to: { path: `${LIB}(?!ledger/)[^/]+/` },
    },
    {
      name: "no-folder-circle",
      comment: "No domain folder depends, through others, on itself.",
      severity: "error",
      scope: "folder",
      from: { path: `${LIB}[^/]+$` },
      to: { path: `${LIB}[^/]+$`, circular: true },
    },
  ],
  options: { ...CRUISE_OPTIONS, includeOnly: LIB },
};
