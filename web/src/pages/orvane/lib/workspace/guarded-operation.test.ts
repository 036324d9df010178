import { describe, expect, it, vi } from "vitest";
import { createGuardedOperations, type StillCurrent } from "./guarded-operation";
import { deferred } from "../../testing/deferred";

const A = ["provider A", "realm 1"];
const B = ["provider B", "realm 1"];
const options = { fallback: "listing.error" } as const;

function guarded() {
  const changed = vi.fn();
  return { operations: createGuardedOperations(A, changed), changed };
}

describe("createGuardedOperations", () => {
  it("runs one operation at a time and shows its working flag", async () => {
    const { operations } = guarded();
    const answer = deferred();
    const second = vi.fn(async () => undefined);

    const first = operations.run(A, () => answer.promise, options);
    expect(operations.state(A)).toEqual({ working: true, error: undefined });
    expect(await operations.run(A, second, options)).toBe(false);
    expect(second).not.toHaveBeenCalled();

    answer.resolve();
    expect(await first).toBe(true);
    expect(operations.state(A).working).toBe(false);
    expect(await operations.run(A, second, options)).toBe(true);
  });

  it("shows a failure as its text, clears it on the next run and reloads after it", async () => {
    const { operations } = guarded();
    const seenByReload: (string | undefined)[] = [];
    const reload = vi.fn(async () => {
      seenByReload.push(operations.state(A).error);
      throw new Error("reload failed");
    });
    await operations.run(A, async () => Promise.reject(new Error("sessionExpired")), { ...options, afterFailure: reload });
    expect(operations.state(A)).toEqual({ working: false, error: "Your session expired. Sign in again to refresh." });
    expect(reload).toHaveBeenCalledOnce();
    // The error shows with the reloaded records, never before them.
    expect(seenByReload).toEqual([undefined]);

    const answer = deferred();
    const next = operations.run(A, () => answer.promise, options);
    expect(operations.state(A).error).toBeUndefined();
    answer.reject("not an error");
    await next;
    expect(operations.state(A).error).toBe("The listing action could not be completed.");
  });

  it("lets nothing that arrives after the view is gone change anything", async () => {
    const { operations, changed } = guarded();
    const answer = deferred();
    const reload = vi.fn(async () => undefined);
    let current: StillCurrent = () => true;
    const running = operations.run(
      A,
      async (still) => {
        current = still;
        await answer.promise;
      },
      { ...options, afterFailure: reload },
    );
    operations.detach();
    changed.mockClear();
    answer.reject(new Error("refused"));
    await running;

    expect(current()).toBe(false);
    expect(reload).not.toHaveBeenCalled();
    expect(changed).not.toHaveBeenCalled();
    expect(operations.state(A).error).toBeUndefined();
    expect(await operations.run(A, async () => undefined, options)).toBe(false);
  });

  it("drops what an earlier scope showed and ran once the scope changes", async () => {
    const { operations } = guarded();
    operations.setError(A, "earlier");
    const old = deferred();
    let oldCurrent: StillCurrent = () => true;
    const running = operations.run(
      A,
      async (still) => {
        oldCurrent = still;
        await old.promise;
      },
      options,
    );

    operations.observe(B);
    expect(operations.state(B)).toEqual({ working: false });
    expect(oldCurrent()).toBe(false);

    const fresh = deferred();
    const next = operations.run(B, () => fresh.promise, options);
    old.reject(new Error("budget"));
    await running;
    expect(operations.state(B)).toEqual({ working: true, error: undefined });

    fresh.resolve();
    await next;
    expect(operations.state(B)).toEqual({ working: false, error: undefined });
  });

  it("keeps an error to the scope it was set in", () => {
    const { operations } = guarded();
    operations.setError(A, "refresh failed");
    expect(operations.state(A).error).toBe("refresh failed");
    expect(operations.state(B).error).toBeUndefined();
    operations.setError(A, undefined);
    expect(operations.state(A).error).toBeUndefined();
  });
});
