import { describe, expect, it } from "vitest";
import { rejectCredentials } from "./records/credentials";
import { affixSearchSchema, documentSchema, listingActionSchema, listingSchema, parseRecord, realmSchema, snapshotSchema } from "./records/schema";
import { PartialPriceError, realmKey } from "./types";
import type { Draft, LedgerDocument } from "./types";
import { action, attempt, demoEstimate, fullDocument, liveRealm, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";

/** Sorts object keys at every depth, as documents come back from the host store. */
function sortKeysDeep(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortKeysDeep);
  if (value === null || typeof value !== "object") return value;
  return Object.fromEntries(
    Object.keys(value)
      .sort()
      .map((key) => [key, sortKeysDeep((value as Record<string, unknown>)[key])]),
  );
}

function withChange(change: (doc: Draft<LedgerDocument> & Record<string, unknown>) => void): unknown {
  const doc = fullDocument() as Draft<LedgerDocument> & Record<string, unknown>;
  change(doc);
  return doc;
}

describe("realmKey", () => {
  it.each([
    [sampleRealm(), '["demo","sample","14",true,false]'],
    [liveRealm(), '["user-1","sample","14",true,false,"live"]'],
    [{ ...sampleRealm(), origin: "import" as const }, '["demo","sample","14",true,false,"import"]'],
    [{ ...sampleRealm(), account: 'a"b\\c\n\u0001é\ud800' }, '["demo","a\\"b\\\\c\\n\\u0001é\\ud800","14",true,false]'],
  ])("renders %j", (realm, expected) => {
    expect(realmKey(realm)).toBe(expected);
  });

  it("refuses anything but a strict realm", () => {
    expect(() => parseRecord(realmSchema, null)).toThrow();
    expect(() => parseRecord(realmSchema, { ...sampleRealm(), extra: 1 })).toThrow(/extra/);
    expect(() => parseRecord(realmSchema, { ...sampleRealm(), origin: null })).toThrow(/origin/);
  });
});

describe("rejectCredentials", () => {
  it.each(["accessToken", "api_key", "Set-Cookie", "client-secret", "AUTHORIZATION", "passwordHash", "x.token.y"])("refuses %s at any depth", (key) => {
    for (const value of [{ [key]: 1 }, [{ a: [{ [key]: "x" }] }], { items: [{ raw: { deep: { [key]: null } } }] }]) {
      expect(() => rejectCredentials(value)).toThrow("Snapshot contains credential fields");
    }
  });

  it.each(["authorisation", "auth", "bearer", "credential", "key", "t\u00f6k\u00e9n"])("accepts %s", (key) => {
    expect(() => rejectCredentials({ [key]: { nested: [key] } })).not.toThrow();
  });

  it("scans keys only and never exempts token_of_absolution on its own", () => {
    expect(() => rejectCredentials({ code: "token", note: ["password"] })).not.toThrow();
    expect(() => rejectCredentials({ currency: { token_of_absolution: 1 } })).toThrow("Snapshot contains credential fields");
  });
});

describe("documentSchema", () => {
  it("passes the empty and the full document and restores field order after the store sorted the keys", () => {
    const empty = withChange((doc) => {
      doc.inventory = { ...doc.inventory, items: [], currency: [], sources: [], snapshotId: "", observedAt: 0 };
      for (const list of ["jobs", "valuations", "alerts", "attempts", "snapshots", "history"] as const) doc[list] = [];
      delete doc.listingActions;
      delete doc.listingSaleUndos;
    });
    const parsedEmpty = parseRecord(documentSchema, empty);
    expect(parsedEmpty).toEqual(empty);
    expect("listingActions" in parsedEmpty).toBe(false);

    const full = fullDocument();
    const parsed = parseRecord(documentSchema, sortKeysDeep(full));
    expect(JSON.stringify(parsed)).toBe(JSON.stringify(full));
  });

  it("fills the defaults", () => {
    const doc = withChange((d) => {
      delete (d as Partial<typeof d>).threshold;
      const first = d.inventory.items[0] as Partial<(typeof d)["inventory"]["items"][number]>;
      delete first.lastSnapshotId;
      delete first.identityEvidenceIds;
      delete (d.inventory as Partial<(typeof d)["inventory"]>).baselineSources;
      delete (d.inventory as Partial<(typeof d)["inventory"]>).sourceWatermarks;
      delete (d.jobs[0] as Partial<(typeof d)["jobs"][number]>).snapshotId;
    });
    const parsed = parseRecord(documentSchema, doc);
    expect(parsed.threshold).toEqual({ value: 0.1, currency: "HR", version: 1 });
    expect(parsed.inventory.items[0]).toMatchObject({ lastSnapshotId: "", identityEvidenceIds: [] });
    expect(parsed.inventory).toMatchObject({ baselineSources: [], sourceWatermarks: {} });
    expect(parsed.jobs[0]?.snapshotId).toBe("");
  });

  it("drops unknown keys of a valuation entry only, with a revision of any number", () => {
    const doc = withChange((d) => {
      d.valuations[0] = { ...d.valuations[0]!, revision: 1.5, extra: true } as Draft<LedgerDocument>["valuations"][number];
    });
    const parsed = parseRecord(documentSchema, doc);
    expect(parsed.valuations[0]).not.toHaveProperty("extra");
    expect(parsed.valuations[0]?.revision).toBe(1.5);
  });

  const text501 = "x".repeat(501);
  it.each<[string, (doc: Draft<LedgerDocument> & Record<string, unknown>) => void, RegExp]>([
    ["unknown key at the root", (d) => void (d.extra = 1), /Unrecognized key.*extra/],
    ["unknown key in the attributes", (d) => void ((d.inventory.items[0]!.attributes as Record<string, unknown>).x = 1), /inventory\.items\[0\]\.attributes/],
    ["unknown key beside the evidence labels", (d) => void ((d.valuations[0]!.estimate.market!.affixSearch as Record<string, unknown>).x = 1), /affixSearch/],
    ["unknown key in a comparison", (d) => void ((d.valuations[0]!.estimate.market!.listings[0]!.comparison as Record<string, unknown>).x = 1), /comparison/],
    ["a quantity of kind text", (d) => void ((d.inventory.items[0] as Record<string, unknown>).quantity = "1"), /quantity/],
    ["a quantity of 0", (d) => void (d.inventory.items[0]!.quantity = 0), /quantity/],
    ["an item level of 1.5", (d) => void (d.inventory.items[0]!.attributes.level = 1.5), /level/],
    ["an optional field given as null", (d) => void ((d.inventory.items[0]!.attributes as Record<string, unknown>).level = null), /level/],
    ["a raw list", (d) => void ((d.inventory.items[0] as Record<string, unknown>).raw = []), /raw/],
    ["a raw null", (d) => void ((d.inventory.items[0] as Record<string, unknown>).raw = null), /raw/],
    ["a text of 501 units", (d) => void (d.inventory.items[0]!.name = text501), /name/],
    ["an empty text", (d) => void (d.inventory.items[0]!.hash = ""), /hash/],
    ["a negative time", (d) => void (d.history[0]!.at = -1), /history\[0\]\.at/],
    ["an unknown event type", (d) => void ((d.history[0] as Record<string, unknown>).type = "sold"), /type/],
    ["a realmKey over 500 units", (d) => void (d.realmKey = text501), /realmKey/],
    [
      "a market valuation of version 3",
      (d) => void ((d.valuations[0]!.estimate.market!.valuation as Record<string, unknown>).version = 3),
      /valuation\.version/,
    ],
    ["a roll without ownValue", (d) => void delete (d.valuations[0]!.estimate.market!.rolls[0] as Partial<{ ownValue: unknown }>).ownValue, /ownValue/],
    ["a comparable url that is not absolute", (d) => void (d.valuations[0]!.estimate.market!.listings[0]!.url = "/market/l1"), /url/],
    [
      "a repeated affix key",
      (d) => void (d.jobs[0]!.request.config.affixSearch = { version: 1, keys: ["a", "a"] }),
      /affixSearch\.keys: Affix keys must be unique/,
    ],
    ["a threshold below 0", (d) => void (d.threshold.value = -0.1), /threshold\.value/],
    [
      "an attempt without price text and HR amount",
      (d) => void (d.attempts[0]!.submission = { ...d.attempts[0]!.submission!, hrPrice: 0, priceText: "" }),
      /submission\.priceText: A listing requires a positive HR amount or price text/,
    ],
    ["an action listing id with a slash", (d) => void (d.listingActions![0]!.listingId = "a/b"), /listingActions\[0\]\.listingId/],
    ["a sale correction of another shape", (d) => void ((d.listingSaleUndos![0] as Record<string, unknown>).kind = "sold"), /listingSaleUndos\[0\]/],
  ])("refuses %s", (_name, change, message) => {
    expect(() => parseRecord(documentSchema, withChange(change))).toThrow(message);
  });

  it("lists every issue with its path", () => {
    const doc = withChange((d) => {
      d.inventory.items[0]!.quantity = 0;
      d.history[0]!.at = -1;
    });
    const message = (() => {
      try {
        parseRecord(documentSchema, doc);
      } catch (error) {
        return (error as Error).message;
      }
      return "";
    })();
    expect(message.split("\n")).toHaveLength(2);
    expect(message).toMatch(/^inventory\.items\[0\]\.quantity: /m);
    expect(message).toMatch(/^history\[0\]\.at: /m);
  });

  it("accepts the boundary values", () => {
    const doc = withChange((d) => {
      d.inventory.items[0]!.name = "x".repeat(500);
      d.inventory.items[0]!.attributes.level = -3;
      d.inventory.items[0]!.lastSnapshotId = "";
      d.inventory.items[0]!.attributes.desecration = "";
      d.inventory.currency[0]!.quantity = 0;
      d.history[0] = { type: "quantity", itemId: "", at: 0, detail: "" };
      d.valuations[0]!.estimate.low = 5;
      d.valuations[0]!.estimate.high = 1;
      d.attempts[0]!.submission = { ...d.attempts[0]!.submission!, hrPrice: 1_000_000_000, priceText: "" };
      d.listingActions![0]!.listingId = "a".repeat(128);
    });
    expect(() => parseRecord(documentSchema, doc)).not.toThrow();
  });
});

describe("record validators", () => {
  it("sorts affix keys by code units and bounds them", () => {
    expect(parseRecord(affixSearchSchema, { version: 1, keys: ["b", "a", "B"] }).keys).toEqual(["B", "a", "b"]);
    expect(parseRecord(affixSearchSchema, { version: 1, keys: [] }).keys).toEqual([]);
    expect(() => parseRecord(affixSearchSchema, { version: 1, keys: ["a", "b", "c", "d"] })).toThrow(/keys/);
  });

  it.each([
    ["", false],
    ["a".repeat(128), true],
    ["a".repeat(129), false],
    ["a.b", false],
    ["a b", false],
    ["A-z_9", true],
  ])("checks an action listing id %j", (listingId, ok) => {
    expect(listingActionSchema.safeParse(action({ listingId })).success).toBe(ok);
  });

  it("bounds the listing price amount and leaves an attempt's listing id free", () => {
    const withPrice = (hrPrice: number, priceText: string) =>
      listingSchema.safeParse(attempt({ submission: { ...attempt().submission!, hrPrice, priceText } })).success;
    expect([withPrice(0, "10 WSS"), withPrice(1e9, ""), withPrice(1e9 + 1, "x"), withPrice(-1, "x")]).toEqual([true, true, false, false]);
    expect(listingSchema.safeParse(attempt({ state: "confirmed", listingId: "a/b c" })).success).toBe(true);
  });

  it("bounds the lists of a snapshot", () => {
    const sources = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `s${i}`, status: "fresh" as const, observedAt: 1 }));
    const ok = (overrides: Parameters<typeof snapshot>[0]) => snapshotSchema.safeParse(snapshot(overrides)).success;
    expect([ok({ sources: [] }), ok({ sources: sources(1001) }), ok({ sources: sources(1002) })]).toEqual([false, true, false]);
    const items = (n: number) => Array.from({ length: n }, () => observation());
    expect([ok({ items: items(10_000) }), ok({ items: items(10_001) })]).toEqual([true, false]);
    const balances = (n: number) => Array.from({ length: n }, () => ({ sourceId: "shared:1", code: "wss", quantity: 0 }));
    expect([ok({ currency: balances(1000) }), ok({ currency: balances(1001) })]).toEqual([true, false]);
  });
});

describe("PartialPriceError", () => {
  it.each<[string, unknown, Map<string, string>, string]>([
    ["an error object", new Error("cooldown"), new Map([["j", "invalidResponse"]]), "cooldown"],
    ["an empty error message", new Error(""), new Map(), ""],
    ["a plain text", "host refused", new Map([["j", "invalidResponse"]]), "Price check failed"],
    [
      "no failure and job failures",
      undefined,
      new Map([
        ["j", "invalidResponse"],
        ["k", "invalidMarketQuery"],
      ]),
      "invalidResponse",
    ],
    ["neither", undefined, new Map(), "Price check failed"],
  ])("reads its message from %s", (_name, failure, jobFailures, message) => {
    const error = new PartialPriceError(new Map([["a", demoEstimate()]]), failure, [], jobFailures);
    expect(error.message).toBe(message);
    expect(error.results.size).toBe(1);
    expect(error.failure).toBe(failure);
  });
});
