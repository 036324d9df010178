import { defineConfig } from "vitest/config";
import base from "../vite.config.ts";

/** Benchmarks print their figures; they are not part of the test run. */
export default defineConfig((env) => {
  const config = typeof base === "function" ? base(env) : base;
  return { ...config, test: { ...config.test, include: ["bench/**/*.bench-run.ts"], testTimeout: 600_000, environment: "node" } };
});
