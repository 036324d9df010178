import { describe, expect, it } from "vitest";
import { SEASONS, getCurrentSeason, startedSeasons, type Season } from "./seasons";

const at = (iso: string) => new Date(iso);

describe("getCurrentSeason", () => {
  it.each([
    ["2026-10-22T23:59:59Z", "s13"],
    ["2026-10-23T00:00:00Z", "s14"],
    ["2026-10-23T01:00:00+02:00", "s13"],
    ["2026-04-22T23:59:59.999Z", "s12"],
    ["2026-04-23T00:00:00Z", "s13"],
    ["2025-10-25T00:00:00Z", "s12"],
    ["2025-10-24T23:59:59Z", "s14"],
    ["2020-01-01T00:00:00Z", "s14"],
    ["2031-06-01T12:00:00Z", "s14"],
  ])("at %s is %s", (time, id) => {
    expect(getCurrentSeason(SEASONS, at(time))?.id).toBe(id);
  });

  it("accepts a time in milliseconds and defaults to the shipped list", () => {
    expect(getCurrentSeason(undefined, Date.parse("2026-05-01T00:00:00Z"))?.id).toBe("s13");
  });

  it("gives none for an empty list", () => {
    expect(getCurrentSeason([], at("2026-10-23T00:00:00Z"))).toBeUndefined();
  });

  it("takes the first listed of two seasons starting on the same day", () => {
    const twins: Season[] = [
      { id: "a", label: "A", startDate: "2026-01-01", endDate: null },
      { id: "b", label: "B", startDate: "2026-01-01", endDate: null },
      { id: "c", label: "C", startDate: "2025-01-01", endDate: null },
    ];
    expect(getCurrentSeason(twins, at("2026-06-01T00:00:00Z"))?.id).toBe("a");
    expect(getCurrentSeason([...twins].reverse(), at("2026-06-01T00:00:00Z"))?.id).toBe("b");
    expect(getCurrentSeason([...twins].reverse(), at("2024-06-01T00:00:00Z"))?.id).toBe("b");
  });

  it("does not reorder the list it is given", () => {
    const list = [...SEASONS].reverse();
    getCurrentSeason(list, at("2026-11-01T00:00:00Z"));
    expect(list.map((season) => season.id)).toEqual(["s12", "s13", "s14"]);
  });
});

describe("startedSeasons", () => {
  it.each([
    ["2025-10-24T23:59:59Z", []],
    ["2025-10-25T00:00:00Z", ["s12"]],
    ["2026-10-22T23:59:59Z", ["s13", "s12"]],
    ["2026-10-23T00:00:00Z", ["s14", "s13", "s12"]],
  ])("at %s are %j, in the given order", (time, ids) => {
    expect(startedSeasons(SEASONS, at(time)).map((season) => season.id)).toEqual(ids);
  });
});
