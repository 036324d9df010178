import { afterEach, describe, expect, it, vi } from "vitest";
import { nextTurn, TURN_MS, turnDue } from "./page-turns";

afterEach(() => {
  vi.restoreAllMocks();
});

describe("turns of the page", () => {
  it("are due once a task has worked a stretch since its first question, and not again right after one", async () => {
    let clock = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    await nextTurn();
    expect(turnDue()).toBe(false);
    clock += TURN_MS - 1;
    expect(turnDue()).toBe(false);
    clock += 1;
    expect(turnDue()).toBe(true);
    await nextTurn();
    clock += TURN_MS * 10;
    expect(turnDue()).toBe(false);
    clock += TURN_MS;
    expect(turnDue()).toBe(true);
  });

  it("open a new stretch in the next task even without a turn asked for", async () => {
    let clock = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    await nextTurn();
    expect(turnDue()).toBe(false);
    clock += TURN_MS * 3;
    // The real event loop turns meanwhile; the fake clock stands still.
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(turnDue()).toBe(false);
    clock += TURN_MS;
    expect(turnDue()).toBe(true);
  });
});
