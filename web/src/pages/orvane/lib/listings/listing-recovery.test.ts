import { describe, expect, it } from "vitest";
import type { ListingBody } from "./listing-echo";
import { listingInspectionItem } from "./listing-inspection";
import { LOOKUP_ABSENCE_MESSAGE } from "./listing-lookup";
import { ListingReceiptError } from "./listing-receipts";
import {
  ATTEMPT_NOT_FOUND_MESSAGE,
  createListingService,
  NO_SINGLE_LISTING_ERROR,
  NOT_AWAITING_STATUS_MESSAGE,
  NOT_CURRENT_REALM_MESSAGE,
  SESSION_CHANGED_MESSAGE,
  STATUS_CHECK_FAILED_ERROR,
} from "./listing-service";
import { fingerprint } from "../ledger/item-identity";
import { liveRealm } from "../../testing/ledger-fixtures";
import { listingHarness } from "../../testing/listing-harness";
import type { ListingHarness } from "../../testing/listing-harness";
import type { Draft, ListingIntent } from "../ledger/types";

/** An attempt whose create answer was lost, and the body it sent. */
async function uncertainAttempt(): Promise<{ harness: ListingHarness; attempt: ListingIntent; body: ListingBody }> {
  const harness = await listingHarness();
  harness.post.mockImplementation(async (body) => {
    harness.bodies.push(structuredClone(body));
    throw new Error("Request aborted");
  });
  const attempt = await createListingService(harness.dependencies()).create({
    itemId: harness.item.id,
    revision: harness.item.revision,
    amount: 12,
    currency: "WSS",
    note: "mint",
  });
  expect(attempt.state).toBe("uncertain");
  harness.lookup.mockClear();
  harness.urls.length = 0;
  return { harness, attempt, body: harness.bodies[0]! };
}

/** The market's row of the listing the body created, as the recovery lookup returns it. */
function marketRow(body: ListingBody, attempt: ListingIntent, overrides: Record<string, unknown> = {}, item: Record<string, unknown> = {}) {
  const { bumped_at: _bumped, ...sent } = body;
  return {
    _id: "listing_9",
    ...sent,
    created_at: new Date(attempt.submission!.startedAt + 800).toISOString(),
    accepted_offer_id: null,
    ...overrides,
    item: { ...sent.item, ...item },
  };
}

const page = (rows: unknown[], total = rows.length) => ({ total, limit: 10, skip: 0, data: rows });
const check = (harness: ListingHarness, attemptId: string) => createListingService(harness.dependencies()).check(attemptId);

describe("checking an attempt's status", () => {
  it("confirms by the one exact row of a recovery lookup for the submission's hash", async () => {
    const { harness, attempt, body } = await uncertainAttempt();
    harness.lookup.mockResolvedValue(page([marketRow(body, attempt)]));
    const saved = await check(harness, attempt.id);
    expect(saved).toMatchObject({ state: "confirmed", listingId: "listing_9", checkedAt: harness.now() });
    expect(saved).not.toHaveProperty("error");
    const query = new URL(harness.lookup.mock.calls[0]![0]).searchParams;
    expect(query.has("accepted_offer_id")).toBe(false);
    expect(query.getAll("item.hash[$in][0]")).toEqual(["hash-1"]);
    expect(harness.post).toHaveBeenCalledTimes(1);
  });

  it.each<{ name: string; answer: (body: ListingBody, attempt: ListingIntent, now: number) => unknown; confirmed: boolean }>([
    { name: "a sold listing", answer: (b, a) => page([marketRow(b, a, { accepted_offer_id: "offer-1" })]), confirmed: true },
    {
      name: "a row created 5 s before the start",
      answer: (b, a) => page([marketRow(b, a, { created_at: new Date(a.submission!.startedAt - 5000).toISOString() })]),
      confirmed: true,
    },
    {
      name: "a row stamped with an offset",
      answer: (b, a) => page([marketRow(b, a, { created_at: "2026-11-02T10:15:01.000+01:00" })]),
      confirmed: true,
    },
    {
      name: "a row created 6 s before the start",
      answer: (b, a) => page([marketRow(b, a, { created_at: new Date(a.submission!.startedAt - 6000).toISOString() })]),
      confirmed: false,
    },
    {
      name: "a row created more than 5 s after now",
      answer: (b, a, now) => page([marketRow(b, a, { created_at: new Date(now + 60_000).toISOString() })]),
      confirmed: false,
    },
    { name: "a row stamped without a zone", answer: (b, a) => page([marketRow(b, a, { created_at: "2026-11-02T09:15:01" })]), confirmed: false },
    { name: "two rows", answer: (b, a) => page([marketRow(b, a), marketRow(b, a, { _id: "listing_10" })]), confirmed: false },
    { name: "a total of 2 with one row", answer: (b, a) => page([marketRow(b, a)], 2), confirmed: false },
    { name: "a total of 1 with no rows", answer: () => page([], 1), confirmed: false },
    { name: "a row in the personal stash", answer: (b, a) => page([marketRow(b, a, {}, { location: { storage: "stash" } })]), confirmed: false },
    { name: "a row without a position", answer: (b, a) => page([marketRow(b, a, {}, { position: undefined })]), confirmed: false },
    {
      name: "another quantity",
      answer: (b, a) => page([marketRow(b, a, {}, { modifiers: [...(b.item.modifiers as unknown[]), { name: "quantity", values: [2] }] })]),
      confirmed: false,
    },
    { name: "an account differing in case", answer: (b, a) => page([marketRow(b, a, {}, { account_id: "Sample" })]), confirmed: false },
    { name: "an hr_price given as text", answer: (b, a) => page([marketRow(b, a, { hr_price: "0" })]), confirmed: false },
    { name: "another price text", answer: (b, a) => page([marketRow(b, a, { price: "12 WSS" })]), confirmed: false },
    { name: "other rolls", answer: (b, a) => page([marketRow(b, a, {}, { modifiers: [{ name: "item_allskills", values: [1] }] })]), confirmed: false },
  ])("reads $name as confirmed: $confirmed", async ({ answer, confirmed }) => {
    const { harness, attempt, body } = await uncertainAttempt();
    harness.lookup.mockResolvedValue(JSON.parse(JSON.stringify(answer(body, attempt, harness.now()))));
    const saved = await check(harness, attempt.id);
    if (confirmed) {
      expect(saved).toMatchObject({ state: "confirmed", listingId: "listing_9" });
    } else {
      expect(saved).toMatchObject({ state: "uncertain", error: NO_SINGLE_LISTING_ERROR, checkedAt: harness.now() });
    }
    expect((await harness.read()).attempts).toEqual([saved]);
  });

  it.each([
    { name: "the live connection's failure", failure: new Error("sessionExpired"), raised: "sessionExpired" },
    { name: "a page that cannot prove absence", answer: { total: 0, limit: 11, skip: 0, data: [] }, raised: LOOKUP_ABSENCE_MESSAGE },
    { name: "a session change during the lookup", current: false, raised: SESSION_CHANGED_MESSAGE },
  ])("saves a failed check after $name and raises it", async ({ failure, answer, current, raised }) => {
    const { harness, attempt } = await uncertainAttempt();
    harness.lookup.mockImplementation(async () => {
      if (current === false) harness.setCurrent(false);
      if (failure) throw failure;
      return answer ?? page([]);
    });
    await expect(check(harness, attempt.id)).rejects.toThrow(raised);
    expect((await harness.read()).attempts).toMatchObject([{ state: "uncertain", error: STATUS_CHECK_FAILED_ERROR }]);
  });

  it("raises the lookup's failure even when saving the failed check fails", async () => {
    const { harness, attempt } = await uncertainAttempt();
    harness.lookup.mockRejectedValue(new Error("sessionExpired"));
    harness.repository.settleListing = () => Promise.reject(new Error("disk full"));
    await expect(check(harness, attempt.id)).rejects.toThrow("sessionExpired");
  });

  it("carries a confirmed result whose save failed twice as a receipt", async () => {
    const { harness, attempt, body } = await uncertainAttempt();
    harness.lookup.mockResolvedValue(page([marketRow(body, attempt)]));
    harness.repository.settleListing = () => Promise.reject(new Error("disk full"));
    const failure = await check(harness, attempt.id).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ListingReceiptError);
    expect((failure as ListingReceiptError).receipt).toMatchObject({ id: attempt.id, state: "confirmed", listingId: "listing_9" });
    expect((await harness.read()).attempts[0]?.state).toBe("uncertain");
  });

  it.each<{ name: string; edit?: (attempt: Draft<ListingIntent>) => void; id?: string; error?: string }>([
    { name: "a confirmed attempt", edit: (a) => Object.assign(a, { state: "confirmed", listingId: "l1", error: undefined }) },
    { name: "a failed attempt", edit: (a) => void (a.state = "failed"), error: NOT_AWAITING_STATUS_MESSAGE },
    { name: "a preview attempt", edit: (a) => void (a.state = "preview"), error: NOT_AWAITING_STATUS_MESSAGE },
    { name: "an attempt without a submission", edit: (a) => void delete a.submission, error: NOT_AWAITING_STATUS_MESSAGE },
    { name: "an unknown attempt", id: "none", error: ATTEMPT_NOT_FOUND_MESSAGE },
    { name: "an attempt of another realm", edit: (a) => void (a.realm = { ...liveRealm(), account: "other" }), error: ATTEMPT_NOT_FOUND_MESSAGE },
  ])("sends nothing for $name", async ({ edit, id, error }) => {
    const { harness, attempt } = await uncertainAttempt();
    if (edit) await harness.mutate((ledger) => edit(ledger.attempts[0]!));
    const checking = check(harness, id ?? attempt.id);
    if (error === undefined) expect(await checking).toMatchObject({ state: "confirmed", listingId: "l1" });
    else await expect(checking).rejects.toThrow(error);
    expect(harness.lookup).not.toHaveBeenCalled();
  });

  it("cannot check the attempts of a past season's realm", async () => {
    const { harness, attempt } = await uncertainAttempt();
    harness.realm.seasonId = "13";
    await expect(check(harness, attempt.id)).rejects.toThrow(NOT_CURRENT_REALM_MESSAGE);
    expect(harness.lookup).not.toHaveBeenCalled();
  });
});

describe("listingInspectionItem", () => {
  it("takes the item of the submission's snapshot, with the attempt's identity and quantity", async () => {
    const { harness, attempt } = await uncertainAttempt();
    const ledger = await harness.read();
    const snapshot = ledger.snapshots.find((candidate) => candidate.id === attempt.submission!.snapshotId)!;
    const shown = listingInspectionItem(ledger, { ...attempt, itemId: "listed", revision: 7 });
    expect(shown).toMatchObject({
      ...snapshot.items[0],
      id: "listed",
      revision: 7,
      quantity: 1,
      status: "present",
      firstSeenAt: snapshot.observedAt,
      lastSeenAt: snapshot.observedAt,
      aliases: [],
      lastSnapshotId: snapshot.id,
      identityEvidenceIds: [],
    });
  });

  it("falls back to the current item only while its rolls or revision match", async () => {
    const { harness, attempt } = await uncertainAttempt();
    const ledger = { ...(await harness.read()), snapshots: [] };
    const current = ledger.inventory.items[0]!;
    expect(listingInspectionItem(ledger, attempt)).toEqual(current);

    const { submission: _none, ...unsent } = attempt;
    expect(listingInspectionItem(ledger, unsent)).toEqual(current);
    expect(listingInspectionItem(ledger, { ...unsent, revision: 2 })).toBeUndefined();

    const rerolled = { ...current, attributes: { ...current.attributes, modifiers: [{ name: "item_allskills", values: [1] }] } };
    const changed = { ...ledger, inventory: { ...ledger.inventory, items: [rerolled] } };
    expect(fingerprint(rerolled)).not.toBe(attempt.submission!.fingerprint);
    expect(listingInspectionItem(changed, attempt)).toBeUndefined();
    expect(listingInspectionItem(changed, { ...attempt, realm: { ...liveRealm(), account: "other" } })).toBeUndefined();
  });
});
