import { describe, expect, it } from "vitest";
import { nextGroupPace, type SettledGroup } from "./group-pace";

const BATCH = 100;

describe("the pace of a long check's groups", () => {
  it.each<[string, SettledGroup | undefined, number]>([
    ["the first group: its results show soon", undefined, 1000],
    ["after a settlement that took no time: as many as the target would take", { jobs: 1000, ms: 0 }, 2_000_000],
    ["after a settlement of 1,000 in 250 ms: the 8,000 that would take 2 s", { jobs: 1000, ms: 250 }, 8000],
    ["after a settlement of 1,000 in 8 s: twice as many, not the 250 that would take 2 s", { jobs: 1000, ms: 8000 }, 2000],
    ["after a settlement of a few jobs that took long: at least one batch", { jobs: 20, ms: 60_000 }, BATCH],
  ])("%s", (_case, settled, limit) => {
    // Whatever its size, a group is due a second after it started.
    expect(nextGroupPace(settled, BATCH)).toEqual({ limit, dueMs: 1000 });
  });
});
