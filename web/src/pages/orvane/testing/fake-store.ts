/**
 * The tests' one ledger store, in memory, as the host's behaves: compare-and-swap saves, a copy in
 * and out, and the refusal of a text the host cannot store. A test adds the faults it needs: saves
 * that fail, a load or save held until it lets it through, a writer outside the page. It serves as
 * a DocumentStore itself, or behind the bridge's `invoke` (answerHostCommands), where the page's
 * own NativeStore reaches it.
 */
import { vi } from "vitest";
import { invoke, isInsideHost } from "@/host/host";
import { STORAGE_CONFLICT } from "@/host/failure-texts";
import type { DocumentStore, StoredDocument } from "../lib/ledger/document-store";
import { deferred, type Deferred } from "./deferred";

/** What a save on a full disk fails with. */
export const DISK_FULL = "disk full";
/** The host's refusal of a key or text holding a lone surrogate half, which it cannot read back. */
const LONE_HALF_REFUSAL = "invalid unicode code point";

export interface FakeStoreOptions {
  /** Told to the repositories as the host's store tells it: no one else writes (but a writer outside the page still may). */
  soleWriter?: boolean;
  /** How long each save takes before the store compares its revision, as the host's write to disk does. */
  saveMs?: number;
}

/** A held load or save: `reached` once the call waits, which it does until `release`. */
export interface HeldCall {
  reached: Promise<void>;
  release(): void;
}

interface Hold<T> {
  picks(value: T): boolean;
  reached: Deferred<void>;
  release: Deferred<void>;
}

interface Failures {
  left: number;
  text: string;
  picks(document: unknown): boolean;
}

const anyCall = () => true;

function holdsLoneHalf(value: unknown): boolean {
  if (typeof value === "string") return !value.isWellFormed();
  if (value === null || typeof value !== "object") return false;
  if (Array.isArray(value)) return value.some(holdsLoneHalf);
  return Object.entries(value).some(([key, field]) => !key.isWellFormed() || holdsLoneHalf(field));
}

/** Waits at the hold when it picks the call, and only the first such call. */
async function passHold<T>(hold: Hold<T> | undefined, value: T, clear: () => void): Promise<void> {
  if (hold === undefined || !hold.picks(value)) return;
  clear();
  hold.reached.resolve();
  await hold.release.promise;
}

function holdOf<T>(picks: (value: T) => boolean): [Hold<T>, HeldCall] {
  const hold: Hold<T> = { picks, reached: deferred(), release: deferred() };
  return [hold, { reached: hold.reached.promise, release: () => hold.release.resolve() }];
}

export class FakeStore implements DocumentStore {
  readonly soleWriter?: boolean;
  private readonly saveMs: number;
  private readonly entries = new Map<string, { revision: number; text: string }>();
  private refused = 0;
  private loadHold?: Hold<string>;
  private saveHold?: Hold<unknown>;
  private failures?: Failures;

  constructor({ soleWriter, saveMs = 0 }: FakeStoreOptions = {}) {
    this.soleWriter = soleWriter;
    this.saveMs = saveMs;
  }

  async load(key: string): Promise<StoredDocument | undefined> {
    await passHold(this.loadHold, key, () => (this.loadHold = undefined));
    const entry = this.entries.get(key);
    return entry === undefined ? undefined : { revision: entry.revision, document: JSON.parse(entry.text) };
  }

  async save(key: string, expected: number, document: unknown): Promise<number> {
    const text = JSON.stringify(document);
    if (this.saveMs > 0) await new Promise((resolve) => setTimeout(resolve, this.saveMs));
    await passHold(this.saveHold, document, () => (this.saveHold = undefined));
    if (!key.isWellFormed() || holdsLoneHalf(document)) throw new Error(LONE_HALF_REFUSAL);
    const failures = this.failures;
    if (failures !== undefined && failures.left > 0 && failures.picks(document)) {
      failures.left -= 1;
      throw new Error(failures.text);
    }
    if (this.revision(key) !== expected) {
      this.refused += 1;
      throw new Error(STORAGE_CONFLICT);
    }
    this.entries.set(key, { revision: expected + 1, text });
    return expected + 1;
  }

  /** The next `count` saves whose document `picks` answers true for fail with `text`. */
  failSaves(count: number, { text = DISK_FULL, picks = anyCall }: { text?: string; picks?: (document: unknown) => boolean } = {}): void {
    this.failures = { left: count, text, picks };
  }

  /** Holds the first load of a key that `picks` answers true for. */
  holdLoad(picks: (key: string) => boolean = anyCall): HeldCall {
    const [hold, held] = holdOf(picks);
    this.loadHold = hold;
    return held;
  }

  /** Holds the first save whose document `picks` answers true for, before the store compares its revision. */
  holdSave(picks: (document: unknown) => boolean = anyCall): HeldCall {
    const [hold, held] = holdOf(picks);
    this.saveHold = hold;
    return held;
  }

  /**
   * A writer outside the page (an earlier run of the program, another program): changes the stored
   * document, or stores a first one, past every fault and spy of the page's calls; answers the new revision.
   */
  writeOutside(key: string, change: (stored: unknown) => unknown): number {
    const revision = this.revision(key) + 1;
    this.entries.set(key, { revision, text: JSON.stringify(change(this.stored(key))) });
    return revision;
  }

  /** The stored document as a writer outside the page reads it; undefined when nothing is stored. */
  stored(key: string): unknown {
    const entry = this.entries.get(key);
    return entry === undefined ? undefined : JSON.parse(entry.text);
  }

  /** The stored revision, 0 when nothing is stored. */
  revision(key: string): number {
    return this.entries.get(key)?.revision ?? 0;
  }

  /** The saves refused for a lost compare-and-swap. */
  conflicts(): number {
    return this.refused;
  }
}

/** The host's store commands behind the bridge's `invoke`, answered from the store, with the host's refusals as bare texts. */
export function answerHostCommands(store: FakeStore): void {
  vi.mocked(isInsideHost).mockReturnValue(true);
  vi.mocked(invoke).mockImplementation(async (command: string, args: Record<string, unknown> = {}, written: Record<string, unknown> = {}) => {
    const key = args.key as string;
    if (command === "orvane_load") return (await store.load(key)) ?? null;
    if (command !== "orvane_save") throw new Error(`unexpected host command ${command}`);
    const parts = written.document as string | readonly string[];
    const text = typeof parts === "string" ? parts : parts.join("");
    try {
      return await store.save(key, args.expected as number, JSON.parse(text));
    } catch (failure) {
      throw (failure as Error).message;
    }
  });
}
