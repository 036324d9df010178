import { describe, expect, it } from "vitest";
import { KeptBase } from "./kept-base";

/** A large text in parts, record n of which differs from text to text. */
const large = (n: number) => [
  "[",
  ...Array.from({ length: 80 }, (_, at) => `${at > 0 ? "," : ""}{"at":${at},"n":${at === 0 ? n : 0},"pad":"${"x".repeat(1000)}"}`),
  "]",
];
const SMALL = ['{"key":"k"}'];

/** A call and its final answer: whether it is small, what the answer says the host kept, and which parts the page then offers as that answer's text. */
interface Step {
  small?: boolean;
  kept?: "call" | "answer";
  offer?: "its text" | "other parts";
}

describe("the kept base", () => {
  it.each<[string, Step[], string | undefined]>([
    ["nothing, before the host kept anything", [], undefined],
    ["a large call the host said it kept", [{ kept: "call" }], "call 0"],
    ["the call kept before an answer that says nothing", [{ kept: "call" }, {}], "call 0"],
    ["the call kept before a small call that the host says it kept", [{ kept: "call" }, { small: true, kept: "call" }], "call 0"],
    ["nothing, after an answer the host kept whose text the page has not in parts", [{ kept: "call" }, { kept: "answer" }], undefined],
    ["nothing, after an answer the host kept, offered parts that are not its text", [{ kept: "call" }, { kept: "answer", offer: "other parts" }], undefined],
    ["an answer the host kept, once offered parts that are its text", [{ kept: "call" }, { kept: "answer", offer: "its text" }], "call 1"],
  ])("a large call goes as its changes against %s", (_case, steps, base) => {
    const kept = new KeptBase();
    steps.forEach((step, at) => {
      const call = kept.call(`call ${at}`, step.small ? SMALL : large(at));
      const answer = large(100 + at);
      kept.answered(call, step.kept, answer.join(""));
      if (step.offer) kept.offerAnswerParts(step.offer === "its text" ? answer : large(200));
    });
    const next = kept.call("next", large(300));
    expect(next.changes?.base).toBe(base);
    expect(next.sent?.id).toBe("next");
  });

  it("sends a call again whole once for an answer that says resend, and only a call that went as changes", () => {
    const kept = new KeptBase();
    const first = kept.call("first", large(0));
    expect(kept.resends(first, true)).toBe(false);
    kept.answered(first, "call", "1");
    const changed = kept.call("changed", large(1));
    expect(kept.resends(changed, false)).toBe(false);
    expect(kept.resends(changed, true)).toBe(true);
    expect(changed.changes).toBeUndefined();
    expect(kept.resends(changed, true)).toBe(false);
    expect(kept.call("small", SMALL)).toEqual({ id: "small" });
  });
});
