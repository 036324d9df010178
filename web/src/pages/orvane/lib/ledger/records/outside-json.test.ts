import { describe, expect, it } from "vitest";
import { parseOutsideJson } from "./outside-json";

describe("parseOutsideJson", () => {
  it.each([
    ["a lone high half", String.raw`"lone\ud800high"`, "lone\ufffdhigh"],
    ["a lone low half, upper-case hex", String.raw`"h6\uDFFF low"`, "h6\ufffd low"],
    ["halves in the wrong order", String.raw`"\udc00\ud800"`, "\ufffd\ufffd"],
    ["a pair written as escapes", String.raw`"\ud83d\ude00"`, "\u{1F600}"],
    ["a high half before a paired one", String.raw`"\ud800\ud83d\ude00"`, "\ufffd\u{1F600}"],
    ["an escaped reverse solidus before u", String.raw`"\\ud800"`, String.raw`\ud800`],
  ])("reads %s", (_case, text, expected) => {
    expect(parseOutsideJson(text)).toBe(expected);
  });

  it("mends texts at any depth, keys included, in the order the text gives", () => {
    const text = String.raw`{"a":[1,{"b\udbff":"x\udc00"},null],"__proto__":{"c":"\ud801"},"d\udfff":true}`;
    const value = parseOutsideJson(text) as Record<string, unknown>;
    expect(Object.keys(value)).toEqual(["a", "__proto__", "d\ufffd"]);
    expect(Object.getPrototypeOf(value)).toBe(Object.prototype);
    expect(JSON.stringify(value)).toBe('{"a":[1,{"b\ufffd":"x\ufffd"},null],"__proto__":{"c":"\ufffd"},"d\ufffd":true}');
  });

  it("gives a text without surrogate escapes as JSON.parse does, and fails as it does", () => {
    const text = '{"name":"Harlequin Crest \u{1F600}","values":[2,-0.5e3],"note":"\\u00e9"}';
    expect(parseOutsideJson(text)).toEqual(JSON.parse(text));
    expect(() => parseOutsideJson("{")).toThrow(SyntaxError);
  });
});
