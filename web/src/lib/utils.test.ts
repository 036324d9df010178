import { describe, expect, it } from "vitest";
import { cn } from "./utils";

describe("cn", () => {
  it.each([
    [["ov-value-tooltip"], "ov-value-tooltip"],
    [["ov-badge", false, null, undefined, "", 0, "review"], "ov-badge review"],
    [["ov-badge", { success: true, review: false, off: 0, none: "" }], "ov-badge success"],
    [[["a", ["b", { c: 1 }]], 7], "a b c 7"],
    [["max-w-xs px-2 ov-x", "max-w-md"], "px-2 ov-x max-w-md"],
    [["text-sm text-red-500", "text-lg"], "text-red-500 text-lg"],
    [["p-2 hover:p-4", "p-3"], "hover:p-4 p-3"],
    [["block", "hidden"], "hidden"],
  ])("%j gives %j", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
