import { resolve } from "node:path";
import { defineConfig } from "vite";
import base from "../../vite.config.ts";

/** The month benchmark's ledger writer, built for node with the page's build settings. */
export default defineConfig((env) => {
  const config = typeof base === "function" ? base(env) : base;
  return {
    define: config.define,
    resolve: config.resolve,
    publicDir: false,
    build: {
      ssr: resolve(import.meta.dirname, "write-ledgers.ts"),
      outDir: resolve(import.meta.dirname, "../../dist-bench-month"),
      emptyOutDir: true,
      minify: false,
      rollupOptions: { output: { entryFileNames: "write-ledgers.mjs" } },
    },
  };
});
