import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import base from "../../vite.config.ts";

/** The transport's test page for the real window: requests through the host's own gateway. */
export default defineConfig((env) => {
  const config = typeof base === "function" ? base(env) : base;
  return {
    ...config,
    root: resolve(import.meta.dirname, "transport"),
    build: {
      outDir: resolve(import.meta.dirname, "../../dist-transport-window"),
      emptyOutDir: true,
      chunkSizeWarningLimit: config.build?.chunkSizeWarningLimit,
      rollupOptions: { input: resolve(import.meta.dirname, "transport/orvane.html") },
    },
  };
});
