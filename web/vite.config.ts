import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { readBuildSettings } from "./build-settings.ts";

/** `@/` names web/src, as tsconfig.json's paths do, so that a module deep in the page imports without climbing. */
export const SOURCE_ALIAS = { "@": resolve(import.meta.dirname, "src") };

/** The program's own build profile: the only one in which live access can be switched on. */
const ORVANE_PROFILE = "orvane";
/**
 * The page is one script by design, so Vite's warning about chunks over 500 kB would speak at every
 * build; the limit sits above the script's size (about 1.4 MB) and still speaks if it grows much.
 */
const SCRIPT_WARNING_KB = 2048;

export default defineConfig(({ mode }) => {
  const settings = readBuildSettings();
  return {
    plugins: [react()],
    resolve: { alias: SOURCE_ALIAS },
    define: {
      __ORVANE_PROFILE__: JSON.stringify(mode === ORVANE_PROFILE),
      __ORVANE_SETTINGS__: JSON.stringify({
        siteDomain: settings.siteDomain,
        apiHost: settings.apiHost,
        companionHost: settings.companionHost,
      }),
    },
    server: { port: 1422, strictPort: true },
    build: {
      outDir: "dist-orvane",
      emptyOutDir: true,
      sourcemap: true,
      // The style sheet ships as written: a minifier would merge, reorder and rewrite its rules.
      cssMinify: false,
      chunkSizeWarningLimit: SCRIPT_WARNING_KB,
      rollupOptions: {
        input: "orvane.html",
        output: {
          entryFileNames: "assets/orvane-[hash:8].js",
          chunkFileNames: "assets/orvane-[hash:8].js",
          assetFileNames: "assets/orvane-[hash:8][extname]",
          codeSplitting: false,
        },
      },
    },
    test: {
      environment: "jsdom",
      include: ["src/**/*.test.{ts,tsx}", "tests/unit/**/*.test.{ts,tsx}"],
      setupFiles: ["src/test-setup.ts"],
      // Component tests that mount dialogs and type into them take ~1 s alone but
      // several times that when every core is busy; the limit only catches hangs.
      testTimeout: 30000,
    },
  };
});
