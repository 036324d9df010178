import { describe, expect, it } from "vitest";
import { utf8Length } from "./utf8-length";

const encoder = new TextEncoder();

describe("utf8Length", () => {
  it.each([
    ["", 0],
    ["abc", 3],
    ["é", 2],
    ["€", 3],
    ["😀", 4],
    ["a😀b", 6],
    ["\ud800", 3],
    ["\udc00x", 4],
    ["\ud800\ud800", 6],
  ])("%j is %i bytes, as TextEncoder writes it", (text, bytes) => {
    expect(utf8Length(text)).toBe(bytes);
    expect(encoder.encode(text).length).toBe(bytes);
  });
});
