import { basename, dirname } from "node:path";
import { defineConfig } from "vite";

/**
 * One of the scripts that the host adds to its page (the .js files under host/src/framework/), built
 * by the host's build (host/cmake/page_scripts.cmake) into one classic script that the host embeds:
 * ORVANE_PAGE_SCRIPT names its source and ORVANE_PAGE_SCRIPT_OUT the file to write. Its imports (the
 * shared constants) are bundled in, their values written where they are used; the rest stays as
 * written, since the bridge's script runs on every call.
 */
const source = process.env.ORVANE_PAGE_SCRIPT;
const out = process.env.ORVANE_PAGE_SCRIPT_OUT;
if (!source || !out) throw new Error("ORVANE_PAGE_SCRIPT and ORVANE_PAGE_SCRIPT_OUT name the script to build and its output");

/** A script's default export, a function, is kept under this name; the host calls it with the script's parameters (bridge_scripts.cpp). */
const SCRIPT_FUNCTION = "orvanePageScript";

export default defineConfig({
  publicDir: false,
  logLevel: "warn",
  build: {
    outDir: dirname(out),
    emptyOutDir: false,
    minify: false,
    target: "esnext",
    reportCompressedSize: false,
    lib: { entry: source, formats: ["iife"], name: SCRIPT_FUNCTION, fileName: () => basename(out) },
    rolldownOptions: { optimization: { inlineConst: { mode: "all" } } },
  },
});
