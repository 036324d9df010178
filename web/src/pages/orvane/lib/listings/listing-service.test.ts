import { describe, expect, it, vi } from "vitest";
import { ListingNotSentError } from "./listing-errors";
import type { ListingInput } from "./listing-input";
import { LOOKUP_ABSENCE_MESSAGE, LOOKUP_HASHES_MESSAGE } from "./listing-lookup";
import { ListingReceiptError, ListingRejectedReceiptError, ListingUncertainReceiptError } from "./listing-receipts";
import {
  ALREADY_LISTED_MESSAGE,
  assertRawItem,
  BLOCKED_MESSAGE,
  createListingService,
  INCOMPLETE_ITEM_MESSAGE,
  ITEM_CHANGED_MESSAGE,
  LOST_RESPONSE_ERROR,
  NOT_CURRENT_REALM_MESSAGE,
  NOT_FRESH_MESSAGE,
  NOT_LIVE_MESSAGE,
  OTHER_ACCOUNT_MESSAGE,
  OTHER_REALM_ITEM_MESSAGE,
  PENDING_MESSAGE,
  PRICE_CHECK_REQUIRED_MESSAGE,
  REVISION_CHANGED_MESSAGE,
  SESSION_CHANGED_MESSAGE,
  SNAPSHOT_CHANGED_MESSAGE,
  STOPPED_BEFORE_DISPATCH_ERROR,
  UNVERIFIED_RESULT_ERROR,
} from "./listing-service";
import type { PostResult } from "./listing-service";
import { attempt as attemptFixture, item as storedItem, liveRealm } from "../../testing/ledger-fixtures";
import { listingHarness, stashRow } from "../../testing/listing-harness";
import type { ListingHarness } from "../../testing/listing-harness";

const input = (harness: ListingHarness, overrides: Partial<ListingInput> = {}): ListingInput => ({
  itemId: harness.item.id,
  revision: harness.item.revision,
  amount: 1.5,
  currency: "HR",
  note: "",
  ...overrides,
});

const create = (harness: ListingHarness, overrides: Partial<ListingInput> = {}) =>
  createListingService(harness.dependencies()).create(input(harness, overrides));

const answer = (result: PostResult) => async () => result;

describe("creating a listing", () => {
  it("refreshes, looks up, reserves and posts once, then saves the confirmed attempt", async () => {
    const harness = await listingHarness();
    const saved = await create(harness);

    expect(saved).toMatchObject({ state: "confirmed", listingId: "listing_1", price: "1.5 HR", itemId: harness.item.id });
    expect(saved.error).toBeUndefined();
    expect((await harness.read()).attempts).toEqual([saved]);
    expect([harness.refresh.mock.calls.length, harness.lookup.mock.calls.length, harness.post.mock.calls.length]).toEqual([1, 1, 1]);

    const query = new URL(harness.urls[0]!).search;
    expect(query).toBe(
      "?type=item&%24limit=10&%24skip=0&%24sort%5Bbumped_at%5D=-1&user_id=user-1&is_hardcore=false&is_ladder=true&accepted_offer_id=&item.hash%5B%24in%5D%5B0%5D=hash-1",
    );

    const body = harness.bodies[0]!;
    expect(Object.keys(body)).toEqual(["user_id", "type", "is_hardcore", "is_ladder", "item", "hr_price", "price", "bumped_at"]);
    expect(body).toMatchObject({ user_id: "user-1", type: "item", is_hardcore: false, is_ladder: true, hr_price: 1.5, price: "" });
    expect(body.item).toEqual({ ...stashRow(), account_id: "sample" });
    expect(body.bumped_at).toBe(new Date(saved.createdAt).toISOString());
    expect(body.bumped_at).toHaveLength(24);

    const ledger = await harness.read();
    expect(saved.submission).toMatchObject({
      hash: "hash-1",
      hashes: ["hash-1"],
      quantity: 1,
      snapshotId: ledger.inventory.snapshotId,
      itemName: "Harlequin Crest",
      location: "Shared 1 · 1,1",
      hrPrice: 1.5,
      priceText: "",
      startedAt: saved.createdAt,
    });
  });

  it.each([
    { name: "WSS with a padded note", overrides: { amount: 12, currency: "WSS", note: " mint " }, price: "12 WSS", text: "12 WSS · mint", hr: 0, note: "mint" },
    { name: "WSS without a note", overrides: { amount: 12, currency: "WSS" }, price: "12 WSS", text: "12 WSS", hr: 0, note: "" },
    { name: "HR with a note", overrides: { amount: 0.0001, note: "  fast  " }, price: "0.0001 HR", text: "fast", hr: 0.0001, note: "fast" },
  ] as const)("prices $name", async ({ overrides, price, text, hr, note }) => {
    const harness = await listingHarness();
    const saved = await create(harness, overrides);
    expect(saved).toMatchObject({ price, note, submission: { hrPrice: hr, priceText: text } });
    expect(harness.bodies[0]).toMatchObject({ hr_price: hr, price: text });
  });

  it("binds the listed item to the lower-cased account, keeping a present account_id in place", async () => {
    const row = { hash: "hash-1", account_id: "SAMPLE", ...stashRow() };
    const harness = await listingHarness({ realm: { ...liveRealm(), account: "Sample" }, rows: [row] });
    await create(harness);
    const item = harness.bodies[0]!.item;
    expect(Object.keys(item).slice(0, 2)).toEqual(["hash", "account_id"]);
    expect(item.account_id).toBe("sample");
  });

  it("looks up every distinct hash of the item, the current one first", async () => {
    const harness = await listingHarness();
    await harness.mutate((ledger) => {
      ledger.inventory.items[0]!.aliases = ["old-1", "hash-1", "old-2", "old-1"];
    });
    const saved = await create(harness);
    const pairs = [...new URL(harness.urls[0]!).searchParams].filter(([key]) => key.startsWith("item.hash"));
    expect(pairs).toEqual([
      ["item.hash[$in][0]", "hash-1"],
      ["item.hash[$in][1]", "old-1"],
      ["item.hash[$in][2]", "old-2"],
    ]);
    expect(saved.submission?.hashes).toEqual(["hash-1", "old-1", "old-2"]);
  });
});

describe("classifying the create answer", () => {
  const sent = stashRow();
  const reordered = Object.fromEntries(Object.entries(sent).reverse());
  const notSent = new ListingNotSentError("Manual request already running");
  const rejected = (status: number) => `The market rejected the listing (HTTP ${status}).`;

  it.each([
    { name: "201 with only an id", post: answer({ status: 201, data: { _id: "abc" } }), state: "confirmed", listingId: "abc" },
    {
      name: "201 echoing the item in another key order",
      post: answer({ status: 201, data: { _id: "abc", user_id: "user-1", hr_price: 1.5, item: { ...reordered, account_id: "sample" } } }),
      state: "confirmed",
      listingId: "abc",
    },
    {
      name: "201 echoing the modifiers in another order",
      post: answer({ status: 201, data: { _id: "abc", item: { modifiers: [{ name: "b", values: [1] }, ...(sent.modifiers as unknown[])] } } }),
      state: "uncertain",
      error: UNVERIFIED_RESULT_ERROR,
    },
    {
      name: "201 echoing an item field not sent",
      post: answer({ status: 201, data: { _id: "abc", item: { is_runeword: false } } }),
      state: "uncertain",
      error: UNVERIFIED_RESULT_ERROR,
    },
    {
      name: "201 echoing a price as text",
      post: answer({ status: 201, data: { _id: "abc", hr_price: "1.5" } }),
      state: "uncertain",
      error: UNVERIFIED_RESULT_ERROR,
    },
    { name: "201 with an empty body", post: answer({ status: 201 }), state: "uncertain", error: UNVERIFIED_RESULT_ERROR },
    { name: "201 with an empty id", post: answer({ status: 201, data: { _id: "" } }), state: "uncertain", error: UNVERIFIED_RESULT_ERROR },
    { name: "429", post: answer({ status: 429 }), state: "failed", error: rejected(429) },
    { name: "400", post: answer({ status: 400, data: { _id: "abc" } }), state: "failed", error: rejected(400) },
    { name: "408", post: answer({ status: 408 }), state: "uncertain", error: UNVERIFIED_RESULT_ERROR },
    { name: "500", post: answer({ status: 500 }), state: "uncertain", error: UNVERIFIED_RESULT_ERROR },
    { name: "302", post: answer({ status: 302 }), state: "uncertain", error: UNVERIFIED_RESULT_ERROR },
    { name: "a not-sent refusal", post: () => Promise.reject(notSent), state: "failed", error: "Manual request already running" },
    {
      name: "an aborted signal before dispatch",
      post: () => Promise.reject(new ListingNotSentError("Request aborted before dispatch")),
      state: "failed",
      error: "Request aborted before dispatch",
    },
    { name: "a lost response", post: () => Promise.reject(new Error("Request aborted")), state: "uncertain", error: LOST_RESPONSE_ERROR },
    { name: "a lost response as a plain string", post: () => Promise.reject("Manual request failed"), state: "uncertain", error: LOST_RESPONSE_ERROR },
  ])("$name gives $state", async ({ post, state, listingId, error }) => {
    const harness = await listingHarness();
    harness.post.mockImplementation(post);
    const saved = await create(harness);
    expect(harness.post).toHaveBeenCalledTimes(1);
    expect(saved.state).toBe(state);
    expect(saved.listingId).toBe(listingId);
    expect(saved.error).toBe(error);
    expect((await harness.read()).attempts).toEqual([saved]);
  });

  it("cuts a long not-sent message to 1,000 characters", async () => {
    const harness = await listingHarness();
    harness.post.mockRejectedValue(new ListingNotSentError("x".repeat(1500)));
    expect((await create(harness)).error).toBe("x".repeat(1000));
  });

  it("lets a failed attempt be listed again as a new attempt", async () => {
    const harness = await listingHarness();
    harness.post.mockRejectedValueOnce(new ListingNotSentError("Manual request already running"));
    expect((await create(harness)).state).toBe("failed");
    expect((await create(harness)).state).toBe("confirmed");
    expect(harness.post).toHaveBeenCalledTimes(2);
  });
});

describe("assertRawItem", () => {
  const realm = liveRealm();
  const itemOf = (raw: Record<string, unknown>) =>
    storedItem({ hash: "hash-1", name: "Harlequin Crest", baseCode: "uap", attributes: { quality: "unique", modifiers: [] }, raw });

  it.each<[string, Record<string, unknown>, string | undefined]>([
    ["a complete row", stashRow(), undefined],
    ["an account differing in case", stashRow({ account_id: "SAMPLE" }), undefined],
    ["a null base code beside a base record", stashRow({ base_code: null, base: { id: "uap" } }), undefined],
    ["matching realm flags", stashRow({ is_hardcore: false, is_ladder: true }), undefined],
    ["another account", stashRow({ account_id: "other" }), OTHER_ACCOUNT_MESSAGE],
    ["a null account", stashRow({ account_id: null }), OTHER_ACCOUNT_MESSAGE],
    ["another hash", stashRow({ hash: "hash-2" }), INCOMPLETE_ITEM_MESSAGE],
    ["a base record of another code", stashRow({ base_code: null, base: { id: "xap" } }), INCOMPLETE_ITEM_MESSAGE],
    ["a quality given as text", stashRow({ quality: "Unique" }), INCOMPLETE_ITEM_MESSAGE],
    ["another quality", stashRow({ quality: { name: "Set" } }), INCOMPLETE_ITEM_MESSAGE],
    ["no modifier list", stashRow({ modifiers: undefined }), INCOMPLETE_ITEM_MESSAGE],
    ["another account before incomplete data", stashRow({ account_id: "other", hash: "x" }), OTHER_ACCOUNT_MESSAGE],
    ["a hardcore flag", stashRow({ is_hardcore: true }), OTHER_REALM_ITEM_MESSAGE],
    ["a ladder flag as text", stashRow({ is_ladder: "true" }), OTHER_REALM_ITEM_MESSAGE],
  ])("%s", (_name, raw, error) => {
    const check = () => assertRawItem(itemOf(JSON.parse(JSON.stringify(raw))), realm);
    if (error === undefined) expect(check).not.toThrow();
    else expect(check).toThrow(error);
  });
});

describe("refusals before the reservation", () => {
  type Setup = (harness: ListingHarness) => void | Promise<void>;
  const cases: { name: string; setup?: Setup; input?: Partial<ListingInput>; error: string; looked?: boolean }[] = [
    { name: "a malformed amount", input: { amount: 12.5, currency: "WSS" }, error: "Use whole WSS" },
    { name: "an import realm", setup: (h) => void (h.realm.origin = "import"), error: NOT_LIVE_MESSAGE },
    { name: "a past season", setup: (h) => void (h.realm.seasonId = "13"), error: NOT_CURRENT_REALM_MESSAGE },
    { name: "a changed session at the start", setup: (h) => h.setCurrent(false), error: SESSION_CHANGED_MESSAGE },
    { name: "another revision", input: { revision: 2 }, error: REVISION_CHANGED_MESSAGE },
    {
      name: "no saved market check",
      setup: (h) => h.mutate((ledger) => void (ledger.valuations = [])),
      error: PRICE_CHECK_REQUIRED_MESSAGE,
    },
    {
      name: "an uncertain attempt of the item",
      setup: (h) => h.mutate((ledger) => void ledger.attempts.push(attemptFixture({ itemId: h.item.id, state: "uncertain", realm: h.realm }))),
      error: BLOCKED_MESSAGE,
    },
    { name: "a refresh that commits nothing", setup: (h) => void h.refresh.mockResolvedValue(undefined), error: NOT_FRESH_MESSAGE },
    {
      name: "a refresh whose snapshot does not observe the item",
      setup: (h) =>
        void h.refresh.mockImplementation(() =>
          h.mutate((ledger) => {
            ledger.inventory.snapshotId = "snap-new";
            ledger.inventory.sources[0]!.observedAt = h.now() + 1;
          }),
        ),
      error: NOT_FRESH_MESSAGE,
    },
    {
      name: "a refresh whose item source is stale",
      setup: (h) =>
        void h.refresh.mockImplementation(() =>
          h.mutate((ledger) => {
            ledger.inventory.snapshotId = "snap-new";
            ledger.inventory.items[0]!.lastSnapshotId = "snap-new";
            ledger.inventory.sources[0]!.status = "stale";
          }),
        ),
      error: NOT_FRESH_MESSAGE,
    },
    { name: "a refresh without the item", setup: (h) => h.setStash({ items: [] }), error: REVISION_CHANGED_MESSAGE },
    {
      name: "a refresh with other rolls",
      setup: (h) => h.setStash({ items: [stashRow({ modifiers: [{ name: "item_allskills", values: [1] }] })] }),
      error: REVISION_CHANGED_MESSAGE,
    },
    { name: "a row of another account", setup: (h) => h.setStash({ items: [stashRow({ account_id: "other" })] }), error: OTHER_ACCOUNT_MESSAGE },
    { name: "a row with a numeric account", setup: (h) => h.setStash({ items: [stashRow({ account_id: 7 })] }), error: OTHER_ACCOUNT_MESSAGE },
    { name: "a row of another realm", setup: (h) => h.setStash({ items: [stashRow({ is_ladder: "true" })] }), error: OTHER_REALM_ITEM_MESSAGE },
    {
      name: "more than 20 hashes",
      setup: (h) => h.mutate((ledger) => void (ledger.inventory.items[0]!.aliases = Array.from({ length: 20 }, (_, i) => `old-${i}`))),
      error: LOOKUP_HASHES_MESSAGE,
    },
    {
      name: "an existing listing",
      setup: (h) => void h.lookup.mockResolvedValue({ total: 3, limit: 10, skip: 0, data: [{}] }),
      error: ALREADY_LISTED_MESSAGE,
      looked: true,
    },
    {
      name: "a page that cannot prove absence",
      setup: (h) => void h.lookup.mockResolvedValue({ total: 0, limit: 10, skip: 0, data: [{}] }),
      error: LOOKUP_ABSENCE_MESSAGE,
      looked: true,
    },
    {
      name: "a lookup that fails",
      setup: (h) => void h.lookup.mockRejectedValue(new Error("sessionExpired")),
      error: "sessionExpired",
      looked: true,
    },
    {
      name: "a session change during the lookup",
      setup: (h) =>
        void h.lookup.mockImplementation(async () => {
          h.setCurrent(false);
          return { total: 0, limit: 10, skip: 0, data: [] };
        }),
      error: SESSION_CHANGED_MESSAGE,
      looked: true,
    },
    {
      name: "a new snapshot after the lookup",
      setup: (h) =>
        void h.lookup.mockImplementation(async () => {
          await h.mutate((ledger) => {
            ledger.inventory.snapshotId = "snap-later";
            ledger.inventory.items[0]!.lastSnapshotId = "snap-later";
          });
          return { total: 0, limit: 10, skip: 0, data: [] };
        }),
      error: SNAPSHOT_CHANGED_MESSAGE,
      looked: true,
    },
    {
      name: "a reservation refused by the ledger",
      setup: (h) => void (h.repository.reserveListing = () => Promise.reject(new Error("Storage conflict: refresh and retry"))),
      error: "Storage conflict: refresh and retry",
      looked: true,
    },
    {
      name: "a session change inside the reservation",
      setup: (h) =>
        void (h.repository.reserveListing = (attempt) => {
          h.setCurrent(false);
          return h.realRepository.reserveListing(attempt, h.dependencies().isCurrent);
        }),
      error: "Operation cancelled",
      looked: true,
    },
  ];

  it.each(cases)("$name: $error, nothing reserved or sent", async ({ setup, input: overrides, error, looked }) => {
    const harness = await listingHarness();
    await setup?.(harness);
    const before = (await harness.read()).attempts;
    await expect(create(harness, overrides)).rejects.toThrow(error);
    expect((await harness.read()).attempts).toEqual(before);
    expect(harness.post).not.toHaveBeenCalled();
    expect(harness.lookup).toHaveBeenCalledTimes(looked ? 1 : 0);
  });

  it("refuses a second operation of the same service while one is pending", async () => {
    const harness = await listingHarness();
    const service = createListingService(harness.dependencies());
    const first = service.create(input(harness));
    await expect(service.create(input(harness))).rejects.toThrow(PENDING_MESSAGE);
    expect((await first).state).toBe("confirmed");
    // The mark is cleared once the first ends, however it ended.
    await expect(service.create(input(harness))).rejects.toThrow(BLOCKED_MESSAGE);
    expect(harness.post).toHaveBeenCalledTimes(1);
  });
});

describe("between the reservation and the dispatch", () => {
  /** Runs `change` right after the reservation is saved. */
  const afterReservation = (harness: ListingHarness, change: () => unknown) => {
    harness.repository.reserveListing = async (attempt, isCurrent) => {
      const reserved = await harness.realRepository.reserveListing(attempt, isCurrent);
      await change();
      return reserved;
    };
  };

  it.each([
    {
      name: "the item's rolls change",
      change: (h: ListingHarness) => h.mutate((ledger) => void (ledger.inventory.items[0]!.attributes.modifiers[0]!.values = [3])),
      error: ITEM_CHANGED_MESSAGE,
    },
    {
      name: "the quantity changes",
      change: (h: ListingHarness) => h.mutate((ledger) => void (ledger.inventory.items[0]!.quantity = 2)),
      error: ITEM_CHANGED_MESSAGE,
    },
    {
      name: "a newer snapshot lands",
      change: (h: ListingHarness) => h.mutate((ledger) => void (ledger.inventory.snapshotId = "snap-later")),
      error: SNAPSHOT_CHANGED_MESSAGE,
    },
    { name: "the session changes", change: (h: ListingHarness) => h.setCurrent(false), error: SESSION_CHANGED_MESSAGE },
  ])("$name: saved as failed, $error raised, nothing sent", async ({ change, error }) => {
    const harness = await listingHarness();
    afterReservation(harness, () => change(harness));
    await expect(create(harness)).rejects.toThrow(error);
    expect(harness.post).not.toHaveBeenCalled();
    const [saved] = (await harness.read()).attempts;
    expect(saved).toMatchObject({ state: "failed", error: STOPPED_BEFORE_DISPATCH_ERROR });
  });

  it("raises the save's failure when the stopped attempt cannot be saved, leaving it submitting", async () => {
    const harness = await listingHarness();
    afterReservation(harness, () => harness.setCurrent(false));
    harness.repository.settleListing = () => Promise.reject(new Error("Storage conflict: refresh and retry"));
    await expect(create(harness)).rejects.toThrow("Storage conflict: refresh and retry");
    expect(harness.post).not.toHaveBeenCalled();
    expect((await harness.read()).attempts[0]?.state).toBe("submitting");
  });

  it("saves the outcome even when the session changed while the request was out", async () => {
    const harness = await listingHarness();
    harness.post.mockImplementation(async () => {
      harness.setCurrent(false);
      return { status: 201, data: { _id: "abc" } };
    });
    expect(await create(harness)).toMatchObject({ state: "confirmed", listingId: "abc" });
  });
});

describe("saving the outcome", () => {
  const failingSaves = (harness: ListingHarness, failures: number) => {
    const settle = harness.realRepository.settleListing;
    const spy = vi.fn((...args: Parameters<typeof settle>) => (spy.mock.calls.length <= failures ? Promise.reject(new Error("disk full")) : settle(...args)));
    harness.repository.settleListing = spy;
    return spy;
  };

  it("tries the save a second time and returns the saved attempt", async () => {
    const harness = await listingHarness();
    const spy = failingSaves(harness, 1);
    expect((await create(harness)).state).toBe("confirmed");
    expect(spy).toHaveBeenCalledTimes(2);
    expect(harness.post).toHaveBeenCalledTimes(1);
  });

  it.each([
    { post: answer({ status: 201, data: { _id: "abc" } }), type: ListingReceiptError, receipt: { state: "confirmed", listingId: "abc" }, error: undefined },
    { post: answer({ status: 409 }), type: ListingRejectedReceiptError, receipt: { state: "failed" }, error: "The market rejected the listing (HTTP 409)." },
    {
      post: answer({ status: 503 }),
      type: ListingUncertainReceiptError,
      receipt: { state: "uncertain" },
      error: `${UNVERIFIED_RESULT_ERROR} This status could not be saved locally.`,
    },
  ])("after two failed saves raises $type.name carrying the receipt", async ({ post, type, receipt, error }) => {
    const harness = await listingHarness();
    harness.post.mockImplementation(post);
    const spy = failingSaves(harness, 2);
    const failure = await create(harness).catch((caught: unknown) => caught);
    expect(failure).toBeInstanceOf(type);
    expect((failure as Error).name).toBe(type.name);
    const carried = (failure as InstanceType<typeof type>).receipt;
    expect(carried).toMatchObject(receipt);
    expect(carried.error).toBe(error);
    expect(spy).toHaveBeenCalledTimes(2);
    expect(harness.post).toHaveBeenCalledTimes(1);
    const [stored] = (await harness.read()).attempts;
    expect(stored?.state).toBe("submitting");
    expect(carried.id).toBe(stored?.id);
  });
});
