import { describe, expect, it } from "vitest";
import { checkChanges, checkDocument, checkSnapshot, trustDocument, trustObservation, trustRecord, workingCopy, type WorkingLedger } from "./document-check";
import { objectsFrozen } from "../frozen-document";
import { jsonCopy } from "../json-copy";
import { emptyDocument } from "../repository";
import { parseRecord, SNAPSHOT_ITEMS_MAX, snapshotSchema } from "./schema";
import { item, job, marketEstimate, observation, sampleRealm, snapshot } from "../../../testing/ledger-fixtures";
import { typeChecked } from "../../../testing/type-checked";
import type { LedgerDocument } from "../types";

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
    // Shared as a trusted document: every object of it frozen.
    expect(objectsFrozen(checked)).toBe(true);
    expect([checked, checked.jobs[0], checked.jobs[2]!.request.config, checked.threshold].every((part) => Object.isFrozen(part))).toBe(true);
    expect(trusted.jobs[0]!.state).toBe("queued");
    // The added job is the checked copy, not the caller's object.
    expect(checked.jobs[2]).not.toBe(working.ledger.jobs[2]);
  });

  it.each<[string, (ledger: WorkingLedger) => void]>([
    ["a record changed in place", (ledger) => Object.assign(ledger.jobs[0]!, { state: "lost" })],
    ["a record added", (ledger) => ledger.history.push({ type: "moved", itemId: "", detail: "", at: -1 } as never)],
    ["a field replaced", (ledger) => (ledger.threshold = { value: -1, currency: "HR", version: 2 })],
    ["an unknown field", (ledger) => Object.assign(ledger, { extra: 1 })],
    ["an item of a new inventory", (ledger) => (ledger.inventory = { ...ledger.inventory, items: [item(), item({ id: "item-2", quantity: 0 })] })],
    ["a new inventory's own field", (ledger) => (ledger.inventory = { ...ledger.inventory, items: [item()], observedAt: -1 })],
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

  it("checks a new inventory item by item to the full check's copy, and keeps a snapshot its caller trusted", async () => {
    const trusted = trustedLedger();
    const working = workingCopy(trusted);
    const items = [item(), item({ id: "item-2", hash: "hash-2", identityEvidenceIds: undefined as never, lastSnapshotId: undefined as never })];
    working.ledger.inventory = { ...trusted.inventory, items, baselineSources: undefined as never };
    const added = trustRecord(checkSnapshot(snapshot({ id: "snap-2", observedAt: 2000 })), "snapshots");
    working.ledger.snapshots.push(added);
    const checked = await checkChanges(trusted, working);
    expect(checked).toEqual(checkDocument(working.ledger));
    expect(Object.keys(checked.inventory)).toEqual(Object.keys(checkDocument(working.ledger).inventory));
    expect(checked.inventory.items[1]).toMatchObject({ identityEvidenceIds: [], lastSnapshotId: "" });
    expect(checked.snapshots[1]).toBe(added);
    expect(Object.isFrozen(checked.inventory.items[1])).toBe(true);
  });

  // A change in place would otherwise pass the check unseen, and the save keep the old text.
  it("keeps a trusted document from being changed in place, through its working copy too", () => {
    const trusted = trustedLedger();
    const before = JSON.stringify(trusted);
    const { ledger: working } = workingCopy(trusted);
    // Below its own lists and its copies of their records, a working copy is the trusted document's, read-only.
    typeChecked(() => {
      // @ts-expect-error a field of a record it shares
      working.inventory.items[0]!.quantity = 5;
      // @ts-expect-error a list of a record it shares
      working.inventory.items[0]!.aliases.push("old-hash");
      // @ts-expect-error a list below a record it copied
      working.valuations[0]!.estimate.market!.listings.pop();
      // @ts-expect-error a list of the trusted document
      trusted.jobs.push(job({ id: "c" }));
      // @ts-expect-error a record of the trusted document
      trusted.jobs[0]!.state = "running";
    });
    // What the compiler lets through changes the working copy alone.
    working.jobs[0]!.state = "running";
    working.jobs.push(job({ id: "c" }));
    // Every object of a trusted document, a record's and one below it, also refuses a change at run time.
    for (const ledger of [working, trusted]) {
      expect(() => Object.assign(ledger.inventory.items[0]!, { quantity: 5 })).toThrow(TypeError);
      expect(() => Object.assign(ledger.valuations[0]!.estimate.market!, { total: 0 })).toThrow(TypeError);
    }
    expect(() => Object.assign(trusted.jobs[0]!, { state: "running" })).toThrow(TypeError);
    expect(JSON.stringify(trusted)).toBe(before);
  });
});

describe("checking a snapshot to commit", () => {
  const trustedItems = () => {
    return [observation(), observation({ hash: "hash-2" })].map(trustObservation);
  };

  it("gives the whole check's copy, taking the observations counted as checked as they are", () => {
    const observations = trustedItems();
    const loose = { ...observation({ hash: "hash-3" }), attributes: { quality: "rare", level: undefined, modifiers: [] } };
    const value = snapshot({ items: [...observations, loose] });
    const checked = checkSnapshot(value);
    expect(checked).toEqual(jsonCopy(parseRecord(snapshotSchema, value)));
    expect(Object.keys(checked.items[2]!.attributes)).toEqual(["quality", "modifiers"]);
    expect(checked.items[0]).toBe(observations[0]);
    expect(checked.items[2]).not.toBe(loose);
    expect(checked.realm).not.toBe(value.realm);
  });

  it.each<[string, () => unknown]>([
    ["a bad envelope", () => snapshot({ items: trustedItems(), observedAt: -1 })],
    ["an unknown field", () => ({ ...snapshot({ items: trustedItems() }), extra: 1 })],
    ["a bad observation among trusted ones", () => snapshot({ items: [...trustedItems(), observation({ quantity: 0 })] })],
    ["a credential key in an observation", () => snapshot({ items: [observation({ raw: { apiKey: "x" } })] })],
    ["too many observations", () => snapshot({ items: Array.from({ length: SNAPSHOT_ITEMS_MAX + 1 }, () => trustedItems()[0]!) })],
    ["not a record", () => [snapshot()]],
  ])("refuses %s with the whole check's failure", async (_, make) => {
    const value = make();
    const expected = await failure(() => parseRecord(snapshotSchema, value));
    expect(expected).toBeDefined();
    expect(await failure(() => checkSnapshot(value))).toBe(expected);
  });
});
