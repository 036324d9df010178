import { describe, expect, it } from "vitest";
import { checkChanges, checkDocument, trustDocument, workingCopy } from "./document-check";
import { emptyDocument } from "./repository";
import { item, job, marketEstimate, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import type { LedgerDocument } from "./types";

function trustedLedger(): LedgerDocument {
  const ledger = emptyDocument(sampleRealm());
  ledger.inventory = { ...ledger.inventory, snapshotId: "snap-1", observedAt: 1000, items: [item()] };
  ledger.jobs = [job({ id: "a" }), job({ id: "b", state: "succeeded" })];
  ledger.valuations = [{ jobId: "b", itemId: "item-1", revision: 1, estimate: marketEstimate() }];
  ledger.snapshots = [snapshot()];
  return trustDocument(checkDocument(ledger));
}

/** The message of a failure, or undefined. */
async function failure(run: () => unknown): Promise<string | undefined> {
  try {
    await run();
    return undefined;
  } catch (error) {
    return (error as Error).message;
  }
}

describe("checking what a mutation changed", () => {
  it("gives what a full check gives, and keeps the records it did not change as they are", async () => {
    const trusted = trustedLedger();
    const working = workingCopy(trusted);
    working.ledger.jobs[0]!.state = "running";
    working.ledger.jobs.push(
      job({ id: "c", request: { ...job().request, config: { source: "sample", window: "w", affixSearch: { version: 1, keys: ["b", "a"] } } } }),
    );
    working.ledger.threshold = { value: 2, currency: "WSS", version: 2 };
    const checked = await checkChanges(trusted, working);
    expect(checked).toEqual(checkDocument(working.ledger));
    expect(checked.jobs[2]!.request.config.affixSearch!.keys).toEqual(["a", "b"]);
    expect(checked.jobs[1]).toBe(trusted.jobs[1]);
    expect(checked.valuations[0]).toBe(trusted.valuations[0]);
    expect(checked.snapshots[0]).toBe(trusted.snapshots[0]);
    expect(checked.inventory).toBe(trusted.inventory);
    expect(trusted.jobs[0]!.state).toBe("queued");
    // The added job is the checked copy, not the caller's object.
    expect(checked.jobs[2]).not.toBe(working.ledger.jobs[2]);
  });

  it.each<[string, (ledger: LedgerDocument) => void]>([
    ["a record changed in place", (ledger) => Object.assign(ledger.jobs[0]!, { state: "lost" })],
    ["a record added", (ledger) => ledger.history.push({ type: "moved", itemId: "", detail: "", at: -1 } as never)],
    ["a field replaced", (ledger) => (ledger.threshold = { value: -1, currency: "HR", version: 2 })],
    ["an unknown field", (ledger) => Object.assign(ledger, { extra: 1 })],
    [
      "a credential key in a snapshot behind another fault",
      (ledger) => {
        ledger.snapshots.push(snapshot({ id: "s", items: [observation({ raw: { accessToken: "x" } })] }));
        ledger.jobs[1]!.createdAt = -5;
      },
    ],
  ])("refuses %s with the failure of a full check", async (_, change) => {
    const trusted = trustedLedger();
    const working = workingCopy(trusted);
    change(working.ledger);
    const expected = await failure(() => checkDocument(working.ledger));
    expect(expected).toBeDefined();
    expect(await failure(() => checkChanges(trusted, working))).toBe(expected);
  });

  it("keeps a trusted document from being changed in place", () => {
    const trusted = trustedLedger();
    expect(() => {
      workingCopy(trusted).ledger.inventory.items[0]!.quantity = 5;
    }).toThrow(TypeError);
    expect(trusted.inventory.items[0]!.quantity).toBe(1);
  });
});
