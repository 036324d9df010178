import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import base from "../../vite.config";

/** The ledger's test page for the real window: the repository over the host's own store. */
export default defineConfig((env) => {
  const config = typeof base === "function" ? base(env) : base;
  return {
    ...config,
    root: import.meta.dirname,
    build: {
      outDir: resolve(import.meta.dirname, "../../dist-ledger-window"),
      emptyOutDir: true,
      rollupOptions: { input: resolve(import.meta.dirname, "orvane.html") },
    },
  };
});
