import { describe, expect, it } from "vitest";
import { blocksListingCreation, latestListingAction, saleUndoFor } from "./listing-action-state";
import { fingerprint } from "./item-identity";
import { action, attempt, liveRealm, observation, sampleRealm, saleUndo } from "../../testing/ledger-fixtures";
import { seededRepository } from "../../testing/seeded-repository";
import type { Draft, InventoryItem, ListingAction, ListingIntent } from "./types";

const realm = liveRealm();

function intentFor(item: InventoryItem, overrides: Partial<ListingIntent> = {}): ListingIntent {
  return attempt({
    itemId: item.id,
    submission: {
      hash: item.hash,
      hashes: [item.hash, ...item.aliases],
      fingerprint: fingerprint(item),
      quantity: item.quantity,
      snapshotId: item.lastSnapshotId,
      hrPrice: 5,
      priceText: "",
      startedAt: 3000,
    },
    ...overrides,
  });
}

async function live(items = [observation()]) {
  const seeded = await seededRepository(items, realm);
  const item = seeded.items[0]!;
  const { repository } = seeded;
  const confirmed = async (id = "attempt-1", listingId = "L1") => {
    await repository.reserveListing(intentFor(item, { id }));
    return repository.settleListing(id, { state: "confirmed", listingId });
  };
  const acted = async (kind: ListingAction["kind"], state: ListingAction["state"], id = "action-1", attemptId = "attempt-1") => {
    await repository.reserveListingAction(action({ id, attemptId, listingId: "L1", kind, state: "submitting" }));
    return state === "submitting" ? undefined : repository.settleListingAction(id, { state });
  };
  return { ...seeded, item, confirmed, acted };
}

describe("reserveListing", () => {
  it("stores the validated attempt", async () => {
    const { repository, item } = await live();
    const stored = await repository.reserveListing(intentFor(item));
    expect(stored).toEqual(intentFor(item));
    expect((await repository.readDocument()).attempts).toEqual([stored]);
  });

  it.each<[string, (item: InventoryItem) => ListingIntent, string | RegExp]>([
    ["a draft", (i) => intentFor(i, { state: "preview" }), "Submission evidence required"],
    ["no evidence", (i) => ({ ...intentFor(i), submission: undefined }) as unknown as ListingIntent, "Submission evidence required"],
    ["another revision", (i) => intentFor(i, { revision: 2 }), "Item revision changed"],
    ["an unknown item", (i) => intentFor(i, { itemId: "gone" }), "Item revision changed"],
    [
      "another hash",
      (i) => intentFor(i, { submission: { ...intentFor(i).submission!, hash: "other", hashes: ["other"] } }),
      "Submission item evidence changed",
    ],
    ["another fingerprint", (i) => intentFor(i, { submission: { ...intentFor(i).submission!, fingerprint: "[4]" } }), "Submission item evidence changed"],
    ["another quantity", (i) => intentFor(i, { submission: { ...intentFor(i).submission!, quantity: 2 } }), "Submission item evidence changed"],
    ["another snapshot", (i) => intentFor(i, { submission: { ...intentFor(i).submission!, snapshotId: "snap-0" } }), "Submission item evidence changed"],
    ["hashes without the item's", (i) => intentFor(i, { submission: { ...intentFor(i).submission!, hashes: ["x"] } }), "Submission item evidence changed"],
    ["another realm", (i) => intentFor(i, { realm: sampleRealm() }), "Wrong realm"],
  ])("refuses %s", async (_name, build, message) => {
    const { repository, item } = await live();
    const before = await repository.readDocument();
    const input = build(item);
    if (input.submission === undefined) delete (input as Partial<Draft<ListingIntent>>).submission;
    await expect(repository.reserveListing(input)).rejects.toThrow(message);
    expect(await repository.readDocument()).toEqual(before);
  });

  it.each<[string, Partial<ListingIntent>, boolean]>([
    ["submitting", {}, true],
    ["uncertain", { state: "uncertain" }, true],
    ["confirmed", { state: "confirmed", listingId: "L1" }, true],
    ["failed", { state: "failed" }, false],
    ["a draft", { state: "preview", submission: undefined }, false],
  ])("is blocked by an attempt of the item that is %s", async (_name, stored, blocks) => {
    const { repository, store, item, ledger } = await live();
    const existing = { ...intentFor(item, { id: "old" }), ...stored };
    if (existing.submission === undefined) delete (existing as Partial<Draft<ListingIntent>>).submission;
    await store.save(ledger.realmKey, 1, { ...ledger, attempts: [existing] });
    const reserve = repository.reserveListing(intentFor(item));
    if (blocks) await expect(reserve).rejects.toThrow("This item already has a submitted or pending listing attempt");
    else await expect(reserve).resolves.toMatchObject({ id: "attempt-1" });
  });

  it("is blocked by an attempt of another item that shares an earlier hash, and refuses a known id", async () => {
    const { repository, store, item, ledger } = await live([observation(), observation({ hash: "other", name: "Other" })]);
    const aliasOwner = { ...intentFor(item, { id: "old", itemId: ledger.inventory.items[1]!.id }) };
    aliasOwner.submission = { ...aliasOwner.submission!, hash: "other", hashes: ["other", item.hash] };
    await store.save(ledger.realmKey, 1, { ...ledger, attempts: [aliasOwner] });
    await expect(repository.reserveListing(intentFor(item))).rejects.toThrow("This item already has a submitted or pending listing attempt");
    await expect(repository.reserveListing(intentFor(item, { id: "old" }))).rejects.toThrow("Listing attempt already exists");
  });

  it("releases the item after a confirmed withdrawal or a corrected sale, not after a plain sale", async () => {
    const withdrawn = await live();
    await withdrawn.confirmed();
    await withdrawn.acted("delete", "confirmed");
    await expect(withdrawn.repository.reserveListing(intentFor(withdrawn.item, { id: "again" }))).resolves.toBeDefined();

    const sold = await live();
    await sold.confirmed();
    await sold.acted("sold", "confirmed");
    await expect(sold.repository.reserveListing(intentFor(sold.item, { id: "again" }))).rejects.toThrow(
      "This item already has a submitted or pending listing attempt",
    );
    await sold.repository.undoListingSale("action-1", 6000);
    await expect(sold.repository.reserveListing(intentFor(sold.item, { id: "again" }))).resolves.toBeDefined();
  });

  it("stores nothing when the caller is overtaken", async () => {
    const { repository, item } = await live();
    await expect(repository.reserveListing(intentFor(item), () => false)).rejects.toThrow("Operation cancelled");
    expect((await repository.readDocument()).attempts).toEqual([]);
  });
});

describe("settleListing", () => {
  async function settledFrom(from: ListingIntent["state"], extra: Partial<ListingIntent> = {}) {
    const setup = await live();
    const { store, ledger, item } = setup;
    const stored = { ...intentFor(item), state: from, error: "before", checkedAt: 10, ...extra };
    await store.save(ledger.realmKey, 1, { ...ledger, attempts: [stored] });
    return setup;
  }

  it.each<
    [ListingIntent["state"], Parameters<typeof settledFrom>[1], Parameters<import("./repository").OrvaneRepository["settleListing"]>[1], Partial<ListingIntent>]
  >([
    ["submitting", {}, { state: "confirmed", listingId: "L1", checkedAt: 20 }, { state: "confirmed", listingId: "L1", checkedAt: 20, error: undefined }],
    ["submitting", {}, { state: "failed", error: "refused" }, { state: "failed", error: "refused", checkedAt: 10 }],
    ["submitting", {}, { state: "uncertain" }, { state: "uncertain", error: "before", checkedAt: 10 }],
    ["uncertain", {}, { state: "uncertain", error: "again", checkedAt: 30 }, { state: "uncertain", error: "again", checkedAt: 30 }],
    ["uncertain", {}, { state: "confirmed", listingId: "L2" }, { state: "confirmed", listingId: "L2", checkedAt: 10, error: undefined }],
    ["confirmed", { listingId: "L1" }, { state: "failed", error: "late" }, { state: "confirmed", listingId: "L1", error: "before" }],
  ])("moves a %s attempt as the settlement says", async (from, extra, settlement, expected) => {
    const { repository } = await settledFrom(from, extra);
    const answered = await repository.settleListing("attempt-1", settlement);
    const stored = (await repository.readDocument()).attempts[0]!;
    expect(stored).toEqual(answered);
    for (const [field, value] of Object.entries(expected)) expect(stored[field as keyof ListingIntent]).toEqual(value);
  });

  it.each<[ListingIntent["state"], Parameters<import("./repository").OrvaneRepository["settleListing"]>[1], string | RegExp]>([
    ["failed", { state: "confirmed", listingId: "L1" }, "Listing attempt is not awaiting a result"],
    ["preview", { state: "failed" }, "Listing attempt is not awaiting a result"],
    ["submitting", { state: "confirmed", listingId: " \t" }, "Confirmed listing ID required"],
    ["submitting", { state: "confirmed" }, "Confirmed listing ID required"],
    ["submitting", { state: "failed", error: "x".repeat(1001) }, /error/],
  ])("refuses to settle a %s attempt with %j", async (from, settlement, message) => {
    const { repository } = await settledFrom(from);
    const before = await repository.readDocument();
    await expect(repository.settleListing("attempt-1", settlement)).rejects.toThrow(message);
    expect(await repository.readDocument()).toEqual(before);
    await expect(repository.settleListing("none", { state: "failed" })).rejects.toThrow("Listing attempt not found");
  });

  it("never releases an uncertain attempt by itself", async () => {
    const { repository, item } = await settledFrom("uncertain");
    await repository.recover();
    expect((await repository.readDocument()).attempts[0]?.state).toBe("uncertain");
    await expect(repository.reserveListing(intentFor(item, { id: "again" }))).rejects.toThrow("This item already has a submitted or pending listing attempt");
  });
});

describe("recordListingAttempt", () => {
  it("records a draft of any present item revision, even one with a confirmed listing", async () => {
    const { repository, item, confirmed } = await live();
    await confirmed();
    const draft = attempt({ id: "draft", itemId: item.id, state: "preview", submission: undefined });
    delete (draft as Partial<Draft<ListingIntent>>).submission;
    await repository.recordListingAttempt(draft);
    await expect(repository.recordListingAttempt(draft)).rejects.toThrow("Listing attempt already exists");
    await expect(repository.recordListingAttempt({ ...draft, id: "d2", revision: 2 })).rejects.toThrow(
      "Item revision is no longer available for a listing draft",
    );
    expect((await repository.readDocument()).attempts.map((a) => a.id)).toEqual(["attempt-1", "draft"]);
  });
});

describe("listing actions", () => {
  it.each<[ListingAction["state"] | "none", boolean]>([
    ["none", true],
    ["failed", true],
    ["submitting", false],
    ["uncertain", false],
    ["confirmed", false],
  ])("reserves a new action when the latest one is %s: %s", async (latest, allowed) => {
    const { repository, confirmed, acted } = await live();
    await confirmed();
    if (latest !== "none") await acted("delete", latest, "first");
    const reserve = repository.reserveListingAction(action({ id: "second", listingId: "L1", kind: "delete", state: "submitting" }));
    if (allowed) await expect(reserve).resolves.toMatchObject({ id: "second", state: "submitting" });
    else await expect(reserve).rejects.toThrow("This listing already has a completed or pending action");
  });

  it.each<[string, Partial<ListingAction>, string | RegExp]>([
    ["a confirmed action", { state: "confirmed" }, "Listing action reservation must be submitting"],
    ["another listing id", { listingId: "L2" }, "A confirmed creation receipt for this listing is required"],
    ["an unknown attempt", { attemptId: "none" }, "A confirmed creation receipt for this listing is required"],
    ["a listing id with a slash", { listingId: "L/1" }, /listingId/],
    ["a listing id of 129 characters", { listingId: "L".repeat(129) }, /listingId/],
    ["another realm", { realm: sampleRealm() }, "Wrong realm"],
  ])("refuses to reserve %s", async (_name, overrides, message) => {
    const { repository, confirmed } = await live();
    await confirmed();
    await expect(repository.reserveListingAction(action({ listingId: "L1", state: "submitting", ...overrides }))).rejects.toThrow(message);
    expect((await repository.readDocument()).listingActions).toBeUndefined();
  });

  it("needs a confirmed receipt and a new action id", async () => {
    const { repository, item, acted } = await live();
    await repository.reserveListing(intentFor(item));
    await expect(acted("delete", "submitting")).rejects.toThrow("A confirmed creation receipt for this listing is required");
    await repository.settleListing("attempt-1", { state: "confirmed", listingId: "L1" });
    await acted("delete", "failed");
    await expect(acted("delete", "submitting")).rejects.toThrow("Listing action already exists");
  });

  it.each<[ListingAction["state"], Parameters<import("./repository").OrvaneRepository["settleListingAction"]>[1], Partial<ListingAction> | string]>([
    ["submitting", { state: "confirmed", error: "ignored", checkedAt: 5 }, { state: "confirmed", checkedAt: 5, error: undefined }],
    ["submitting", { state: "uncertain" }, { state: "uncertain", checkedAt: undefined, error: undefined }],
    ["uncertain", { state: "failed", error: "gone" }, { state: "failed", error: "gone", checkedAt: undefined }],
    ["confirmed", { state: "failed", error: "late" }, { state: "confirmed", error: "before", checkedAt: 1 }],
    ["failed", { state: "failed", error: "again" }, { state: "failed", error: "before", checkedAt: 1 }],
    ["failed", { state: "confirmed" }, "Listing action is not awaiting a result"],
    ["failed", { state: "uncertain" }, "Listing action is not awaiting a result"],
  ])("settles a %s action with %j", async (from, settlement, expected) => {
    const { repository, store, ledger } = await live();
    const stored = action({ listingId: "L1", state: from, error: "before", checkedAt: 1 });
    await store.save(ledger.realmKey, 1, { ...ledger, listingActions: [stored] });
    if (typeof expected === "string") {
      await expect(repository.settleListingAction("action-1", settlement)).rejects.toThrow(expected);
      return;
    }
    const answered = await repository.settleListingAction("action-1", settlement);
    expect((await repository.readDocument()).listingActions?.[0]).toEqual(answered);
    for (const [field, value] of Object.entries(expected)) expect(answered[field as keyof ListingAction]).toEqual(value);
    await expect(repository.settleListingAction("none", settlement)).rejects.toThrow("Listing action not found");
  });
});

describe("undoListingSale", () => {
  it("corrects the latest confirmed sale once and answers the same correction again", async () => {
    const { repository, confirmed, acted } = await live();
    await confirmed();
    await acted("sold", "confirmed");
    const undo = await repository.undoListingSale("action-1", 6000);
    expect(undo).toMatchObject({ realm, actionId: "action-1", attemptId: "attempt-1", listingId: "L1", createdAt: 6000 });
    expect(await repository.undoListingSale("action-1", 7000)).toEqual(undo);
    expect((await repository.readDocument()).listingSaleUndos).toEqual([undo]);
  });

  it.each<[string, (setup: Awaited<ReturnType<typeof live>>) => Promise<unknown>, string]>([
    [
      "a withdrawal",
      async (s) => {
        await s.confirmed();
        await s.acted("delete", "confirmed");
      },
      "A confirmed sold receipt is required",
    ],
    [
      "an unconfirmed sale",
      async (s) => {
        await s.confirmed();
        await s.acted("sold", "uncertain");
      },
      "A confirmed sold receipt is required",
    ],
    [
      "an earlier sale",
      async (s) => {
        await s.confirmed();
        await s.acted("sold", "failed");
        await s.store.save(s.ledger.realmKey, (await s.store.load(s.ledger.realmKey))!.revision, {
          ...(await s.repository.readDocument()),
          listingActions: [action({ listingId: "L1" }), action({ id: "later", listingId: "L1", state: "failed" })],
        });
      },
      "Only the latest listing action can be corrected",
    ],
  ])("refuses to correct %s", async (_name, prepare, message) => {
    const setup = await live();
    await prepare(setup);
    await expect(setup.repository.undoListingSale("action-1", 6000)).rejects.toThrow(message);
  });

  it("needs a live realm before anything else", async () => {
    const { repository } = await seededRepository();
    await expect(repository.undoListingSale("none", 1)).rejects.toThrow("A live account is required to correct a sale");
  });
});

describe("listing action state", () => {
  const confirmedAttempt = attempt({ state: "confirmed", listingId: "listing_1" });

  it("reads the latest action and the matching correction from partial documents", () => {
    const first = action({ id: "a1", state: "failed" });
    const second = action({ id: "a2" });
    expect(latestListingAction({ listingActions: [first, second, action({ id: "x", attemptId: "other" })] }, "attempt-1")).toBe(second);
    expect(latestListingAction({}, "attempt-1")).toBeUndefined();
    const undo = saleUndo({ actionId: "a2" });
    expect(saleUndoFor({ listingSaleUndos: [undo] }, second)).toBe(undo);
    expect(saleUndoFor({ listingSaleUndos: [{ ...undo, realm: sampleRealm() }] }, second)).toBeUndefined();
    expect(saleUndoFor({ listingSaleUndos: [undo] }, { ...second, kind: "delete" })).toBeUndefined();
    expect(saleUndoFor({ listingSaleUndos: [undo] }, { ...second, state: "uncertain" })).toBeUndefined();
  });

  it.each<[string, Parameters<typeof blocksListingCreation>[0], boolean]>([
    ["no action", {}, true],
    ["a confirmed withdrawal", { listingActions: [action({ kind: "delete" })] }, false],
    ["a withdrawal of another listing id", { listingActions: [action({ kind: "delete", listingId: "other" })] }, true],
    ["a withdrawal in another realm", { listingActions: [action({ kind: "delete", realm: sampleRealm() })] }, true],
    ["an uncorrected sale", { listingActions: [action()] }, true],
    ["a corrected sale", { listingActions: [action()], listingSaleUndos: [saleUndo()] }, false],
    ["a failed withdrawal after a confirmed one", { listingActions: [action({ kind: "delete" }), action({ id: "b", kind: "delete", state: "failed" })] }, true],
  ])("lets a confirmed attempt with %s block: %s", (_name, ledger, blocks) => {
    expect(blocksListingCreation(ledger, confirmedAttempt)).toBe(blocks);
  });
});
