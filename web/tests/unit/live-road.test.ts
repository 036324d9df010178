// @vitest-environment node
// The live road of the page against the local stand-in of Zarn's services: sign-in, the stash read,
// market searches, own-listings lookups and a listing created, read and removed, each answer read by
// the page's own code.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../../src/host/host";
import type { ListingBody } from "../../src/pages/orvane/lib/listings/listing-echo";
import { acknowledgedId } from "../../src/pages/orvane/lib/listings/listing-echo";
import { listingLookupUrl, lookupPage, MARKET_LISTING_URL } from "../../src/pages/orvane/lib/listings/listing-lookup";
import type { ManualLane } from "../../src/pages/orvane/lib/connection/manual-core";
import { createManualCore, Failure } from "../../src/pages/orvane/lib/connection/manual-core";
import { createManualSignIn } from "../../src/pages/orvane/lib/connection/manual-sign-in";
import { listingSchema, pageSchema } from "../../src/pages/orvane/lib/market/market-page";
import { MARKET_QUERY_PREFIX, nativeManualFetch } from "../../src/pages/orvane/lib/connection/native-manual";
import { normalizeSharedStash, sharedStashUrl } from "../../src/pages/orvane/lib/inventory/snapshot-import";
import { reconcileSnapshot } from "../../src/pages/orvane/lib/inventory/reconcile";
import { MemoryStore } from "../../src/pages/orvane/lib/ledger/memory-repository";
import { createRepository, emptyInventory } from "../../src/pages/orvane/lib/ledger/repository";
import { createManualPriceProvider } from "../../src/pages/orvane/lib/connection/manual-price-provider";
import { createOrvaneController } from "../../src/pages/orvane/lib/workspace/orvane-controller";
import { currentEstimate } from "../../src/pages/orvane/lib/ledger/saved-estimates";
import { currencyLabel } from "../../src/pages/orvane/lib/workspace/currency-label";
import { standinForFile } from "./standin";

vi.mock("../../src/host/host", async () => (await import("./standin")).hostOverStandin);

const standin = standinForFile();

function connection() {
  let time = Date.now();
  const core = createManualCore({
    fetch: nativeManualFetch,
    open: (url) => invoke("orvane_open_auth", { url }).then(() => undefined),
    repository: () => {
      throw new Error("no repository in these tests");
    },
    clock: () => time,
  });
  const ops = createManualSignIn(core);
  const send = async (url: string, lane: ManualLane, method = "GET", body?: string) => {
    const headers = { Authorization: `Bearer ${core.state.token}` };
    return core.request(url, { method, headers, body }, lane, new AbortController().signal);
  };
  const read = async (url: string, lane: ManualLane = "market") => core.json(await send(url, lane));
  return { core, ops, send, read, wait: (ms: number) => (time += ms) };
}

async function signedIn() {
  const c = connection();
  await c.ops.signIn();
  await standin.control("POST", "/sign-in", { action: "complete" });
  await c.ops.finishSignIn();
  return c;
}

const failure = (promise: Promise<unknown>) =>
  promise.then(
    () => undefined,
    (error: unknown) => error,
  );

beforeEach(() => {
  standin.opened.length = 0;
});

describe("the live road against the stand-in", () => {
  it("signs in through the broker and chooses the preferred account", async () => {
    const c = connection();
    await c.ops.signIn();
    expect(c.core.view().phase).toBe("waiting");
    expect(standin.opened).toEqual([c.core.view().authUrl]);
    expect(c.core.view().authUrl).toMatch(/^https:\/\//);
    await c.ops.finishSignIn();
    expect(c.core.view()).toMatchObject({ phase: "waiting", error: "notReady" });
    await standin.control("POST", "/sign-in", { action: "complete" });
    c.wait(3_000);
    await c.ops.finishSignIn();
    expect(c.core.view()).toMatchObject({
      phase: "connected",
      error: null,
      username: "Brannoc",
      accounts: ["BrannocMain", "BrannocAlt"],
      realm: { account: "BrannocMain", ownerId: "6650f0c2a1b2c3d4e5f60718", hardcore: false, ladder: true, origin: "live" },
    });
  });

  it("ends a sign-in the user refused", async () => {
    const c = connection();
    await c.ops.signIn();
    await standin.control("POST", "/sign-in", { action: "refuse" });
    await c.ops.finishSignIn();
    expect(c.core.view()).toMatchObject({ phase: "signed-out", error: "refused" });
  });

  it("reads the stash, searches, and creates, finds, reads and removes a listing, each write sent once", async () => {
    const c = await signedIn();
    const realm = c.core.view().realm!;
    const snapshot = normalizeSharedStash(await c.read(sharedStashUrl(realm), "stash"), realm, Date.now());
    expect(snapshot.items.map((item) => item.name)).toEqual(["Grim Band", "Harlequin Crest", "Ist Rune"]);
    expect(snapshot.items[2]).toMatchObject({ quantity: 3, location: "Shared 3 · 6,3" });
    // The service names rune balances by base code; the Currency panel reads them as rune names.
    expect(snapshot.currency.map((balance) => [currencyLabel(balance.code), balance.quantity])).toEqual([
      ["Gold", 125000],
      ["El Rune", 4],
      ["Ist Rune", 1],
    ]);

    const search = (await c.read(`${MARKET_QUERY_PREFIX}type=item&is_hardcore=false&is_ladder=true&item.name=Harlequin+Crest`)) as {
      total: number;
      skip: number;
      data: { _id: string; item: { hash: string } }[];
    };
    expect([search.total, search.skip, search.data.map((row) => row.item.hash)]).toEqual([2, 0, ["aa000001", "aa000002"]]);
    const page = pageSchema.parse(search);
    expect(page.data.map((listing) => listingSchema.safeParse(listing).error?.issues ?? [])).toEqual([[], []]);

    const row = snapshot.items[0]!.raw as Record<string, unknown>;
    const lookup = async () => lookupPage(await c.read(listingLookupUrl(realm, [row.hash])));
    expect((await lookup()).total).toBe(0);
    const body: ListingBody = {
      user_id: realm.ownerId,
      type: "item",
      is_hardcore: realm.hardcore,
      is_ladder: realm.ladder,
      item: { ...row, account_id: realm.account.toLowerCase() },
      hr_price: 1.5,
      price: "1.5 HR",
      bumped_at: new Date().toISOString(),
    };
    const created = await c.send(MARKET_LISTING_URL, "listing", "POST", JSON.stringify(body));
    expect(created.status).toBe(201);
    const id = acknowledgedId(await c.core.json(created), body);
    expect(id).toEqual(expect.any(String));
    const found = await lookup();
    expect([found.total, (found.data[0] as { _id: string })._id]).toEqual([1, id]);
    expect(((await c.read(`${MARKET_LISTING_URL}/${id}`)) as { _id: string })._id).toBe(id);

    c.wait(30_000);
    expect((await c.send(`${MARKET_LISTING_URL}/${id}`, "listing", "DELETE")).status).toBe(204);
    expect(await failure(c.read(`${MARKET_LISTING_URL}/${id}`))).toEqual(new Failure("notFound"));
    expect(await standin.control("GET", "/duplicates")).toEqual([]);
  });

  it("prices stash items against the stand-in's listings, which the comparison takes or leaves out", async () => {
    const c = await signedIn();
    const realm = c.core.view().realm!;
    const snapshot = normalizeSharedStash(await c.read(sharedStashUrl(realm), "stash"), realm, Date.now());
    const repository = createRepository(new MemoryStore(), realm);
    await repository.commitSnapshot(snapshot, reconcileSnapshot(emptyInventory(realm), snapshot));
    const { items } = (await repository.readDocument()).inventory;
    const controller = createOrvaneController(repository, realm, createManualPriceProvider(c.core, realm, repository), "live");
    await controller.price(items.map((item) => item.id));

    const ledger = await repository.readDocument();
    const priced = items.map((item) => {
      const { status, low, high, currency, market } = currentEstimate(ledger, item)!;
      // Why each left-out listing cannot speak for the item: the differences that exclude it.
      const excluded = market!.listings
        .filter((listing) => listing.comparison?.eligible === false)
        .map((listing) => listing.comparison!.differences.filter((difference) => difference.impact === "major").map((d) => `${d.label} ${d.own}/${d.other}`));
      return { name: item.name, status, low, high, currency, selected: market!.valuation!.selectedIds.length, excluded };
    });
    expect(priced).toEqual([
      { name: "Grim Band", status: "unpriced", low: undefined, high: undefined, currency: "HR", selected: 0, excluded: [] },
      { name: "Harlequin Crest", status: "priced", low: 1.5, high: 2, currency: "HR", selected: 2, excluded: [] },
      { name: "Ist Rune", status: "priced", low: 0.6, high: 0.75, currency: "HR", selected: 2, excluded: [["Quantity 3/1"]] },
    ]);
  });

  it("meets the scripted faults as the lanes say", async () => {
    const c = await signedIn();
    const realm = c.core.view().realm!;
    await standin.control("POST", "/fault", { route: "search", status: 429, retryAfter: "120" });
    expect(await failure(c.read(`${MARKET_QUERY_PREFIX}type=item`))).toEqual(new Failure("cooldown"));
    expect(c.core.view().marketCooldownUntil).toBe(c.core.now() + 120_000);

    await standin.control("POST", "/fault", { route: "create", reset: "after" });
    const body = JSON.stringify({ user_id: realm.ownerId, type: "item", is_hardcore: false, is_ladder: true, item: { hash: "feed0001" } });
    expect(await failure(c.send(MARKET_LISTING_URL, "listing", "POST", body))).toBe("Manual request failed");
    expect(lookupPage(await c.read(listingLookupUrl(realm, ["feed0001"]))).total).toBe(1);

    await standin.control("POST", "/fault", { route: "stash", status: 401 });
    expect(await failure(c.read(sharedStashUrl(realm), "stash"))).toEqual(new Failure("sessionExpired"));
  });
});
