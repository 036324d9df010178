import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
// typescript-eslint needs TypeScript's compiler API, which TypeScript 7 does not ship: lint/ gives it TypeScript 5.9's.
import tseslint from "orvane-web-lint";

/**
 * The scripts that the host adds to its page (the .js files under host/src/framework/): plain browser scripts whose only
 * imports are the shared constants. ESLint takes the configuration nearest a file, so host/eslint.config.js
 * hands them this one; `make lint-page` lints them with the page.
 */
export const hostPageScripts = defineConfig(js.configs.recommended, {
  files: ["**/*.js"],
  languageOptions: { globals: globals.browser },
});

export default defineConfig(
  { ignores: ["dist*/", "public/", "src/game/tables/*.data.ts", "src/game/market/*.data.ts"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    // Only the hooks rules: the plugin's other recommended rules check what the React Compiler needs, which
    // the page is not built with, and flag correct code (state set in effects, refs kept current in render).
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: { "react-hooks/rules-of-hooks": "error", "react-hooks/exhaustive-deps": "error" },
  },
  {
    rules: {
      // As the compiler's unused checks: an underscore marks a parameter kept for its position, and
      // destructuring names what a rest leaves out.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", ignoreRestSiblings: true }],
    },
  },
  {
    files: ["**/*.{js,mjs}"],
    languageOptions: { globals: globals.node },
  },
  {
    // Browser tests hand functions to the page to run there.
    files: ["tests/browser/**/*.mjs", "bench/**/*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The game's colour codes are matched as byte ranges that start at NUL.
    files: ["src/game/rules/utils.ts"],
    rules: { "no-control-regex": "off" },
  },
);
