/**
 * The host's ledger store behind the bridge's `invoke`, in memory: `orvane_load` and `orvane_save`
 * with the host's compare-and-swap and its refusal as a bare text. Each save takes a few
 * milliseconds, as the host's write to disk does, and a test can hold the next save it picks at the
 * host, before the host compares its revision.
 */
import { vi } from "vitest";
import { invoke } from "@/host/host";
import { isInsideHost } from "@/host/host";
import { STORAGE_CONFLICT } from "@/host/failure-texts";
import { deferred, type Deferred } from "./deferred";

const SAVE_MS = 2;

interface Held {
  picks(document: unknown): boolean;
  reached: Deferred<void>;
  release: Deferred<void>;
}

export function fakeHostStore() {
  const entries = new Map<string, { revision: number; text: string }>();
  const refused: string[] = [];
  let saves = 0;
  let held: Held | undefined;

  vi.mocked(isInsideHost).mockReturnValue(true);
  vi.mocked(invoke).mockImplementation(async (command: string, args: Record<string, unknown> = {}, written: Record<string, unknown> = {}) => {
    const key = args.key as string;
    if (command === "orvane_load") {
      const entry = entries.get(key);
      return entry === undefined ? null : { revision: entry.revision, document: JSON.parse(entry.text) };
    }
    if (command !== "orvane_save") throw new Error(`unexpected host command ${command}`);
    const parts = written.document as string | readonly string[];
    const text = typeof parts === "string" ? parts : parts.join("");
    const document: unknown = JSON.parse(text);
    saves += 1;
    await new Promise((resolve) => setTimeout(resolve, SAVE_MS));
    const hold = held?.picks(document) ? held : undefined;
    if (hold) {
      held = undefined;
      hold.reached.resolve();
      await hold.release.promise;
    }
    const expected = args.expected as number;
    if ((entries.get(key)?.revision ?? 0) !== expected) {
      refused.push(key);
      throw STORAGE_CONFLICT;
    }
    entries.set(key, { revision: expected + 1, text });
    return expected + 1;
  });

  return {
    /** Stores a document as an earlier run of the program left it. */
    seed(key: string, document: unknown) {
      entries.set(key, { revision: 1, text: JSON.stringify(document) });
    },
    stored(key: string): unknown {
      const entry = entries.get(key);
      return entry === undefined ? undefined : JSON.parse(entry.text);
    },
    /** Holds the first save whose document picks answers true for, until the test releases it. */
    hold(picks: (document: unknown) => boolean) {
      const hold: Held = { picks, reached: deferred(), release: deferred() };
      held = hold;
      return { reached: hold.reached.promise, release: () => hold.release.resolve() };
    },
    /** The saves the host refused for a lost compare-and-swap. */
    conflicts: () => refused.length,
    saves: () => saves,
  };
}
