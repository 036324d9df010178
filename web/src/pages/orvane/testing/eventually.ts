import { vi } from "vitest";

/**
 * How long a test waits for a state that comes about asynchronously: many times what a busy machine
 * takes, and below the limit of the test itself (testTimeout in vite.config.ts), so that a state that
 * never comes fails naming what was awaited.
 */
export const WAIT_LIMIT_MS = 20_000;

/** Retries check until it passes, for up to WAIT_LIMIT_MS. */
export function eventually<T>(check: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(check, { timeout: WAIT_LIMIT_MS });
}
