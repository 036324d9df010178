import { describe, expect, it } from "vitest";
import { inScope, storeInScope } from "./scoped-memory";

describe("scoped memory", () => {
  const provider = {};
  const a = [provider, "realm-a"];
  const sameProviderOtherRealm = [provider, "realm-b"];
  const otherProvider = [{}, "realm-a"];

  it("counts only in its own scope and is replaced by a store from another", () => {
    const stored = storeInScope(storeInScope(undefined, a, "x", 1), a, "y", 2);
    expect([...inScope(stored, a)!]).toEqual([
      ["x", 1],
      ["y", 2],
    ]);
    expect(inScope(stored, sameProviderOtherRealm)).toBeUndefined();
    expect(inScope(stored, otherProvider)).toBeUndefined();
    const replaced = storeInScope(stored, otherProvider, "z", 3);
    expect([...inScope(replaced, otherProvider)!]).toEqual([["z", 3]]);
  });
});
