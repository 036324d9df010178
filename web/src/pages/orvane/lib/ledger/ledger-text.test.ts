import { describe, expect, it, vi } from "vitest";
import { TURN_MS } from "@/lib/page-turns";
import { checkChanges, checkDocument, trustDocument, workingCopy } from "./records/document-check";
import { canonicalText, ledgerTextParts, writeTextsAhead } from "./ledger-text";
import { emptyDocument } from "./repository";
import { item, job, marketEstimate, sampleRealm, snapshot } from "../../testing/ledger-fixtures";

const ledgerText = async (document: unknown) => (await ledgerTextParts(document)).join("");

/** JSON.stringify's text with every object's members in ascending order of their keys. */
const sortedText = (value: unknown) =>
  JSON.stringify(value, (_key, member: unknown) =>
    typeof member === "object" && member !== null && !Array.isArray(member)
      ? Object.fromEntries(Object.entries(member).sort(([a], [b]) => (a < b ? -1 : 1)))
      : member,
  );

function trustedLedger() {
  const ledger = emptyDocument(sampleRealm());
  ledger.inventory = { ...ledger.inventory, snapshotId: "snap-1", observedAt: 1000, items: [item()] };
  ledger.jobs = [job({ id: "a" }), job({ id: "b", state: "succeeded" })];
  ledger.valuations = [{ jobId: "b", itemId: "item-1", revision: 1, estimate: marketEstimate() }];
  ledger.snapshots = [snapshot()];
  return trustDocument(checkDocument(ledger));
}

describe("the text of a ledger", () => {
  it("is JSON.stringify's with the keys of each object in order, for a trusted ledger, for one changed from it, and for any other value", async () => {
    const trusted = trustedLedger();
    expect(await ledgerText(trusted)).toBe(sortedText(trusted));
    const working = workingCopy(trusted);
    working.ledger.jobs[0]!.state = "running";
    working.ledger.history.push({ type: "moved", itemId: "item-1", at: 2000, detail: "Shared 1 · 2,2 — moved" });
    const changed = await checkChanges(trusted, working);
    expect(await ledgerText(changed)).toBe(sortedText(changed));
    expect(JSON.parse(await ledgerText(changed)).jobs[0].state).toBe("running");
    expect(await ledgerText(trustDocument(checkDocument(emptyDocument(sampleRealm()))))).toBe(sortedText(emptyDocument(sampleRealm())));
    const plain = { c: { e: "f", d: [1, undefined, () => 1] }, b: undefined, a: null };
    expect(await ledgerText(plain)).toBe('{"a":null,"c":{"d":[1,null,null],"e":"f"}}');
  });

  it("orders keys as the host's texts do, those that read as numbers too", () => {
    expect(canonicalText({ 9: 1, 10: 2, b: 3, B: 4, é: 5, "": 6 })).toBe('{"":6,"10":2,"9":1,"B":4,"b":3,"é":5}');
    expect(canonicalText([{ b: 1, a: "x\n\u0001" }, 1.5, true])).toBe('[{"a":"x\\n\\u0001","b":1},1.5,true]');
    // Objects that start with the same key are sorted by their own keys, whichever came first.
    expect(
      canonicalText([
        { z: 1, y: 2 },
        { z: 1, x: 2 },
        { z: 1, y: 2, x: 3 },
        { z: 1, x: 2 },
      ]),
    ).toBe('[{"y":2,"z":1},{"x":2,"z":1},{"x":3,"y":2,"z":1},{"x":2,"z":1}]');
  });

  it.each([
    '{"b":1,"__proto__":2}',
    '{"__proto__":2,"b":1}',
    '{"b":1,"__proto__":{"d":1,"c":2}}',
    '{"__proto__":{"d":1,"c":2}}',
    '{"b":1,"__proto__":2,"9":3}',
  ])("writes an own __proto__ member as any other: %s", (text) => {
    expect(canonicalText(JSON.parse(text))).toBe(sortedText(JSON.parse(text)));
  });

  it("is the same text when the page takes a turn after every record it writes", async () => {
    const trusted = trustedLedger();
    let clock = 0;
    const now = vi.spyOn(performance, "now").mockImplementation(() => (clock += TURN_MS));
    const text = await ledgerText(trusted);
    now.mockRestore();
    expect(text).toBe(sortedText(trusted));
  });

  it("is written ahead in later tasks and handed on, so that a save then writes no record", async () => {
    vi.useFakeTimers();
    try {
      const trusted = trustedLedger();
      let parts: string[] | undefined;
      writeTextsAhead(trusted, (written) => (parts = written));
      await vi.runAllTimersAsync();
      const stringify = vi.spyOn(JSON, "stringify");
      const text = await ledgerText(trusted);
      const written = stringify.mock.calls.filter(([value]) => typeof value === "object" && value !== null);
      stringify.mockRestore();
      expect(written).toEqual([]);
      expect(text).toBe(sortedText(trusted));
      expect(parts?.join("")).toBe(text);
    } finally {
      vi.useRealTimers();
    }
  });
});
