import { act, renderHook } from "@testing-library/react";
import { StrictMode } from "react";
import { describe, expect, it } from "vitest";
import { deferred } from "../../testing/deferred";
import { useGuardedOperations } from "./use-guarded-operations";

const options = { fallback: "listing.error" } as const;

function bind(provider: string) {
  return renderHook(({ provider }: { provider: string }) => useGuardedOperations([provider, "realm"]), {
    initialProps: { provider },
    wrapper: StrictMode,
  });
}

/** Starts an operation that waits for its answer and then records whether it was still current. */
function runAwaitingAnswer(view: ReturnType<typeof bind>) {
  const answer = deferred();
  let stillCurrent = true;
  let running!: Promise<boolean>;
  act(() => {
    running = view.result.current.run(async (current) => {
      await answer.promise;
      stillCurrent = current();
    }, options);
  });
  return { answer, running, stillCurrent: () => stillCurrent };
}

describe("useGuardedOperations", () => {
  it("shows the working flag and the error of the running operation", async () => {
    const view = bind("A");
    const answer = deferred();
    let running!: Promise<boolean>;
    act(() => {
      running = view.result.current.run(() => answer.promise, options);
    });
    expect(view.result.current.working).toBe(true);
    await act(async () => {
      answer.reject(new Error("cooldown"));
      await running;
    });
    expect(view.result.current).toMatchObject({
      working: false,
      error: "Please wait before trying again. Any service-requested Retry-After delay is respected.",
    });
  });

  it("drops the answer of an operation whose provider was replaced", async () => {
    const view = bind("A");
    const { answer, running, stillCurrent } = runAwaitingAnswer(view);
    view.rerender({ provider: "B" });
    expect(view.result.current.working).toBe(false);
    await act(async () => {
      answer.resolve();
      await running;
    });
    expect(stillCurrent()).toBe(false);
    expect(view.result.current).toMatchObject({ working: false, error: undefined });
  });

  it("changes nothing after unmount", async () => {
    const view = bind("A");
    const { answer, running, stillCurrent } = runAwaitingAnswer(view);
    view.unmount();
    answer.resolve();
    await running;
    expect(stillCurrent()).toBe(false);
  });
});
