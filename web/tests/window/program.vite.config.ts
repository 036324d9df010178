import { resolve } from "node:path";
import { defineConfig } from "vite";
import { readBuildSettings } from "../../build-settings.ts";
import { SOURCE_ALIAS } from "../../vite.config.ts";

/**
 * The driver of the program's road tests: one script, added by the test host to the program's own
 * page, not a page of its own.
 */
export default defineConfig({
  // The page's modules the driver borrows (the stash answer's reading) see the program's settings.
  define: {
    __ORVANE_PROFILE__: "true",
    __ORVANE_SETTINGS__: JSON.stringify(readBuildSettings()),
  },
  resolve: { alias: SOURCE_ALIAS },
  publicDir: false,
  build: {
    outDir: resolve(import.meta.dirname, "../../dist-program-driver"),
    emptyOutDir: true,
    minify: false,
    lib: { entry: resolve(import.meta.dirname, "program/driver.ts"), formats: ["iife"], name: "orvaneDriver", fileName: () => "driver.js" },
  },
});
