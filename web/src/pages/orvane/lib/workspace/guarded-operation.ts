import type { ListingFailureFallback } from "./listing-failure";
import { listingFailureText } from "./listing-failure";

/** The values a view is shown with (provider, realm key, …); what it records counts only under the same values. */
export type OperationScope = readonly unknown[];

/** What a view shows of its operations in one scope: whether one runs, and its error. */
export interface OperationState {
  working: boolean;
  error?: string;
}

/** Answers whether the running operation may still change the view: mounted, same scope, not replaced. */
export type StillCurrent = () => boolean;

export interface OperationOptions {
  /** The text shown for a failure without a message of its own. */
  fallback: ListingFailureFallback;
  /** Awaited after a failure that is still current, before its error is shown; its own failure is ignored. */
  afterFailure?: () => Promise<unknown>;
}

export interface GuardedOperations {
  /** The state to show in `scope`: nothing of another scope shows through. */
  state(scope: OperationScope): OperationState;
  /** The scope the view is now shown with. */
  observe(scope: OperationScope): void;
  /**
   * Runs `body` in `scope` unless an operation of that scope already runs or the view is gone;
   * answers whether it started. It clears the scope's error first; a failure that is still current
   * becomes the scope's error text.
   */
  run(scope: OperationScope, body: (current: StillCurrent) => Promise<void>, options: OperationOptions): Promise<boolean>;
  /** Sets or clears the error of `scope`. */
  setError(scope: OperationScope, text: string | undefined): void;
  /** The view is shown (again). */
  attach(): void;
  /** The view is gone: nothing that arrives later changes anything. */
  detach(): void;
}

const EMPTY: OperationState = { working: false, error: undefined };

export const sameScope = (a: OperationScope, b: OperationScope) => a.length === b.length && a.every((part, index) => Object.is(part, b[index]));

interface ScopedState extends OperationState {
  scope: OperationScope;
}

interface Running {
  token: object;
  scope: OperationScope;
}

/** One operation at a time for a view that talks to a provider; `onChange` is told whenever the shown state changes. */
export function createGuardedOperations(scope: OperationScope, onChange: () => void): GuardedOperations {
  let latest = scope;
  let attached = true;
  let running: Running | null = null;
  let record: ScopedState = { scope, working: false };

  const write = (next: ScopedState) => {
    if (!attached) return;
    record = next;
    onChange();
  };

  const runsIn = (at: OperationScope) => running !== null && sameScope(running.scope, at);

  return {
    state: (at) => (sameScope(record.scope, at) ? { working: record.working, error: record.error } : EMPTY),

    observe(at) {
      latest = at;
    },

    async run(at, body, { fallback, afterFailure }) {
      if (!attached || runsIn(at)) return false;
      const token = {};
      running = { token, scope: at };
      const current: StillCurrent = () => attached && running?.token === token && sameScope(latest, at);
      write({ scope: at, working: true });
      try {
        await body(current);
      } catch (failure) {
        if (current()) {
          // Reloaded first, so that the error shows beside the records the failure left (a failed
          // status check saves its own outcome), never beside the records from before it.
          await afterFailure?.().catch(() => undefined);
          if (current()) write({ scope: at, working: true, error: listingFailureText(failure, fallback) });
        }
      } finally {
        if (running?.token === token) {
          running = null;
          if (sameScope(record.scope, at)) write({ ...record, working: false });
        }
      }
      return true;
    },

    setError(at, text) {
      write(sameScope(record.scope, at) ? { ...record, error: text } : { scope: at, working: runsIn(at), error: text });
    },

    attach() {
      attached = true;
    },

    detach() {
      attached = false;
    },
  };
}
