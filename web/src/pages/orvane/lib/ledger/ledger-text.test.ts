import { describe, expect, it, vi } from "vitest";
import { TURN_MS } from "@/lib/page-turns";
import { checkChanges, checkDocument, trustDocument, workingCopy } from "./document-check";
import { ledgerTextParts, writeTextsAhead } from "./ledger-text";
import { emptyDocument } from "./repository";
import { item, job, marketEstimate, sampleRealm, snapshot } from "../../testing/ledger-fixtures";

const ledgerText = async (document: unknown) => (await ledgerTextParts(document)).join("");

function trustedLedger() {
  const ledger = emptyDocument(sampleRealm());
  ledger.inventory = { ...ledger.inventory, snapshotId: "snap-1", observedAt: 1000, items: [item()] };
  ledger.jobs = [job({ id: "a" }), job({ id: "b", state: "succeeded" })];
  ledger.valuations = [{ jobId: "b", itemId: "item-1", revision: 1, estimate: marketEstimate() }];
  ledger.snapshots = [snapshot()];
  return trustDocument(checkDocument(ledger));
}

describe("the text of a ledger", () => {
  it("is JSON.stringify's for a trusted ledger, for one changed from it, and for any other value", async () => {
    const trusted = trustedLedger();
    expect(await ledgerText(trusted)).toBe(JSON.stringify(trusted));
    const working = workingCopy(trusted);
    working.ledger.jobs[0]!.state = "running";
    working.ledger.history.push({ type: "moved", itemId: "item-1", at: 2000, detail: "Shared 1 · 2,2 — moved" });
    const changed = await checkChanges(trusted, working);
    expect(await ledgerText(changed)).toBe(JSON.stringify(changed));
    expect(JSON.parse(await ledgerText(changed)).jobs[0].state).toBe("running");
    expect(await ledgerText(trustDocument(checkDocument(emptyDocument(sampleRealm()))))).toBe(JSON.stringify(emptyDocument(sampleRealm())));
    const plain = { a: [1, undefined], b: undefined, c: { d: "e" } };
    expect(await ledgerText(plain)).toBe(JSON.stringify(plain));
  });

  it("is the same text when the page takes a turn after every record it writes", async () => {
    const trusted = trustedLedger();
    let clock = 0;
    const now = vi.spyOn(performance, "now").mockImplementation(() => (clock += TURN_MS));
    const text = await ledgerText(trusted);
    now.mockRestore();
    expect(text).toBe(JSON.stringify(trusted));
  });

  it("is written ahead in later tasks, so that a save then writes no record", async () => {
    vi.useFakeTimers();
    try {
      const trusted = trustedLedger();
      writeTextsAhead(trusted);
      vi.runAllTimers();
      const stringify = vi.spyOn(JSON, "stringify");
      const text = await ledgerText(trusted);
      const written = stringify.mock.calls.filter(([value]) => typeof value === "object" && value !== null);
      stringify.mockRestore();
      expect(written).toEqual([]);
      expect(text).toBe(JSON.stringify(trusted));
    } finally {
      vi.useRealTimers();
    }
  });
});
