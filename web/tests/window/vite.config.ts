import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import base from "../../vite.config.ts";

/**
 * The test pages for the real window, each served as its own orvane.html: the ledger's repository
 * over the host's own store (the default), or with ORVANE_WINDOW_PAGE=style the style sheet's
 * fixture page, or with ORVANE_WINDOW_PAGE=inspection the item inspection frame over a fixture item,
 * or with ORVANE_WINDOW_PAGE=workspace the workspace at the style sheet's widths; the last two ship
 * the page's pictures.
 */
const PAGES: Record<string, { root: string; outDir: string; publicDir?: string }> = {
  ledger: { root: import.meta.dirname, outDir: "../../dist-ledger-window" },
  style: { root: resolve(import.meta.dirname, "style"), outDir: "../../dist-style-window" },
  inspection: {
    root: resolve(import.meta.dirname, "inspection"),
    outDir: "../../dist-inspection-window",
    publicDir: resolve(import.meta.dirname, "../../public"),
  },
  workspace: {
    root: resolve(import.meta.dirname, "workspace"),
    outDir: "../../dist-workspace-window",
    publicDir: resolve(import.meta.dirname, "../../public"),
  },
};

export default defineConfig((env) => {
  const config = typeof base === "function" ? base(env) : base;
  const page = PAGES[process.env.ORVANE_WINDOW_PAGE ?? "ledger"];
  if (!page) throw new Error(`unknown window test page ${process.env.ORVANE_WINDOW_PAGE}`);
  return {
    ...config,
    root: page.root,
    publicDir: page.publicDir ?? false,
    build: {
      ...config.build,
      outDir: resolve(import.meta.dirname, page.outDir),
      emptyOutDir: true,
      rollupOptions: { input: resolve(page.root, "orvane.html") },
    },
  };
});
