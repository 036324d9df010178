import { describe, expect, it } from "vitest";
import { ABSENT_DETAIL, AMBIGUOUS_DETAIL, reconcileSnapshot, REVISED_DETAIL } from "./reconcile";
import { observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import type { InventorySnapshot, InventoryState, ItemObservation, SourceRead } from "../ledger/types";

const realm = sampleRealm();
const empty = (): InventoryState => ({
  realm,
  snapshotId: "",
  observedAt: 0,
  items: [],
  currency: [],
  sources: [],
  baselineSources: [],
  sourceWatermarks: {},
});
const fresh = (id: string, observedAt: number): SourceRead => ({ id, status: "fresh", observedAt });
const armor = (overrides: Partial<ItemObservation> = {}) =>
  observation({ hash: "armor-a", name: "Armor", baseCode: "aar", location: "Shared 1 · 5,1", ...overrides });

function take(
  id: string,
  observedAt: number,
  items: ItemObservation[],
  sources = [fresh("shared:1", observedAt)],
  currency: InventorySnapshot["currency"] = [],
) {
  return snapshot({ id, observedAt, items, sources, currency });
}

/** Reconciles a chain of snapshots from the empty inventory and answers the last result. */
function chain(...snapshots: InventorySnapshot[]) {
  let state = empty();
  let result = reconcileSnapshot(state, snapshots[0]!);
  for (const next of snapshots.slice(1)) {
    state = result.state;
    result = reconcileSnapshot(state, next);
  }
  return result;
}

const summary = (result: ReturnType<typeof reconcileSnapshot>) => ({
  items: result.state.items.map((i) => [i.id, i.hash, i.status, i.revision]),
  events: result.events.map((e) => [e.type, e.itemId, e.detail]),
});

describe("reconcileSnapshot", () => {
  it("answers the inventory's own snapshot unchanged and refuses older snapshots and other realms", () => {
    const first = chain(take("s1", 100, [armor()]));
    const again = reconcileSnapshot(first.state, take("s1", 100, [armor({ hash: "other" })]));
    expect(again).toEqual({ basedOnSnapshotId: "s1", state: first.state, events: [] });
    expect(again.state).not.toBe(first.state);
    expect(() => reconcileSnapshot(first.state, take("s0", 99, []))).toThrow("Snapshot is older than current inventory");
    expect(reconcileSnapshot(first.state, take("s2", 100, [armor()])).events).toEqual([]);
    expect(() => reconcileSnapshot(first.state, { ...take("s2", 200, []), realm: { ...realm, origin: "import" } })).toThrow("Wrong realm");
  });

  it("baselines the first read and calls later unknown items new", () => {
    const first = chain(take("s1", 100, [armor()], undefined, [{ sourceId: "shared:1", code: "wss", quantity: 5 }]));
    expect(first.basedOnSnapshotId).toBe("");
    expect(summary(first).events).toEqual([["baseline", "new:s1:0", ""]]);
    expect(first.state).toMatchObject({ baselineSources: ["shared:1"], sourceWatermarks: { "shared:1": 100 }, snapshotId: "s1", observedAt: 100 });
    const second = chain(take("s1", 100, [armor()]), take("s2", 200, [armor(), armor({ hash: "ring", name: "Ring" })]));
    expect(summary(second).events).toEqual([["new", "new:s2:1", ""]]);
  });

  it.each<[string, Partial<ItemObservation>, string[][], number]>([
    ["a move under the same hash", { location: "Shared 2 · 1,1" }, [["moved", "new:s1:0", "Shared 2 · 1,1"]], 1],
    [
      "a changed modifier value",
      { attributes: { quality: "unique", modifiers: [{ name: "all_skills", values: [3] }] } },
      [["revised", "new:s1:0", REVISED_DETAIL]],
      2,
    ],
    ["a quantity change of 3 to 5", { quantity: 5 }, [["quantity", "new:s1:0", "2"]], 2],
    [
      "a revision with a quantity drop",
      { quantity: 1, attributes: { quality: "unique", modifiers: [] } },
      [
        ["revised", "new:s1:0", REVISED_DETAIL],
        ["quantity", "new:s1:0", "-2"],
      ],
      2,
    ],
  ])("updates a known item on %s", (_name, change, events, revision) => {
    const result = chain(take("s1", 100, [armor({ quantity: 3 })]), take("s2", 200, [armor({ quantity: 3, ...change })]));
    expect(summary(result).events).toEqual(events);
    expect(result.state.items[0]).toMatchObject({ id: "new:s1:0", revision, aliases: ["armor-a"], lastSeenAt: 200, lastSnapshotId: "s2", firstSeenAt: 100 });
  });

  it("moves an item that comes back alone under a new hash from a freshly read source", () => {
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, [armor({ hash: "armor-moved", location: "Shared 1 · 5,5" })]));
    expect(summary(result)).toEqual({ items: [["new:s1:0", "armor-moved", "present", 1]], events: [["moved", "new:s1:0", "Shared 1 · 5,5"]] });
    expect(result.state.items[0]?.aliases).toEqual(["armor-a"]);
  });

  it("keeps the identity open when the old source was not read fresh", () => {
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, [armor({ hash: "armor-moved", sourceId: "shared:2" })], [fresh("shared:2", 200)]));
    expect(summary(result)).toEqual({
      items: [
        ["new:s1:0", "armor-a", "ambiguous", 1],
        ["new:s2:0", "armor-moved", "ambiguous", 1],
      ],
      events: [
        ["ambiguous", "new:s1:0", AMBIGUOUS_DETAIL],
        ["ambiguous", "new:s2:0", ""],
      ],
    });
    expect(result.state.items.map((i) => i.identityEvidenceIds)).toEqual([
      ["s1", "s2"],
      ["s1", "s2"],
    ]);
  });

  it("makes two look-alikes of one known item three ambiguous items", () => {
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, [armor({ hash: "x1" }), armor({ hash: "x2", location: "b" })]));
    expect(summary(result).events).toEqual([
      ["ambiguous", "new:s1:0", AMBIGUOUS_DETAIL],
      ["ambiguous", "new:s2:0", ""],
      ["ambiguous", "new:s2:1", ""],
    ]);
    expect(result.state.items.every((i) => i.status === "ambiguous" && i.identityEvidenceIds.join() === "s1,s2")).toBe(true);
  });

  it("never calls a new hash with changed rolls of the same family revised", () => {
    const changed = armor({ hash: "armor-b", attributes: { quality: "unique", modifiers: [{ name: "defense", values: [9] }] } });
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, [changed]));
    expect(summary(result).items).toEqual([
      ["new:s1:0", "armor-a", "ambiguous", 1],
      ["new:s2:0", "armor-b", "ambiguous", 1],
    ]);
    expect(result.events.some((e) => e.type === "revised")).toBe(false);
  });

  it("treats a known hash of another family as a new item and the old one as absent", () => {
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, [armor({ name: "Other" })]));
    expect(summary(result)).toEqual({
      items: [
        ["new:s2:0", "armor-a", "present", 1],
        ["new:s1:0", "armor-a", "absent", 1],
      ],
      events: [
        ["new", "new:s2:0", ""],
        ["absent", "new:s1:0", ABSENT_DETAIL],
      ],
    });
  });

  it.each<[string, SourceRead[], ItemObservation[]]>([
    ["missing", [fresh("shared:2", 200)], []],
    ["failed", [{ id: "shared:1", status: "failed", observedAt: 200 }], [armor({ hash: "ignored", name: "Z" })]],
    ["stale", [{ id: "shared:1", status: "stale", observedAt: 200 }], []],
    ["older than its watermark", [{ id: "shared:1", status: "fresh", observedAt: 50 }], [armor({ hash: "ignored", name: "Z" })]],
  ])("declares nothing absent while a known item source is %s", (_name, sources, items) => {
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, items, sources));
    expect(summary(result)).toEqual({ items: [["new:s1:0", "armor-a", "present", 1]], events: [] });
    expect(result.state.sources.find((s) => s.id === "shared:1")?.status).toBe(_name === "failed" ? "failed" : "stale");
  });

  it("never matches an absent item again", () => {
    const result = chain(take("s1", 100, [armor()]), take("s2", 200, []), take("s3", 300, [armor()]));
    expect(summary(result)).toEqual({
      items: [
        ["new:s3:0", "armor-a", "present", 1],
        ["new:s1:0", "armor-a", "absent", 1],
      ],
      events: [["new", "new:s3:0", ""]],
    });
  });

  it("keeps an ambiguous item ambiguous and lets it go absent only when its family is unseen", () => {
    const open = chain(take("s1", 100, [armor()]), take("s2", 200, [armor({ hash: "x1" }), armor({ hash: "x2", location: "b" })]));
    const byHash = reconcileSnapshot(open.state, take("s3", 300, [armor()]));
    expect(summary(byHash).items.slice(0, 1)).toEqual([["new:s1:0", "armor-a", "ambiguous", 1]]);
    expect(byHash.state.items.filter((i) => i.status === "absent")).toEqual([]);
    const unseen = reconcileSnapshot(open.state, take("s3", 300, [observation({ hash: "ring", name: "Ring" })]));
    expect(unseen.state.items.filter((i) => i.status === "absent").map((i) => i.id)).toEqual(["new:s1:0", "new:s2:0", "new:s2:1"]);
  });

  it("reports balance changes of fresh, baselined sources only", () => {
    const wallet = fresh("wallet", 100);
    const first = take(
      "s1",
      100,
      [],
      [fresh("shared:1", 100), { ...wallet, kind: "currency" }, { ...fresh("gold", 100), kind: "currency" }],
      [
        { sourceId: "wallet", code: "wss", quantity: 5 },
        { sourceId: "wallet", code: "runes", quantity: 2 },
        { sourceId: "gold", code: "gold", quantity: 7 },
      ],
    );
    const second = take(
      "s2",
      200,
      [],
      [fresh("shared:1", 200), { ...fresh("wallet", 200), kind: "currency" }],
      [
        { sourceId: "wallet", code: "wss", quantity: 8 },
        { sourceId: "wallet", code: "new", quantity: 1 },
      ],
    );
    const result = chain(first, second);
    expect(summary(result).events).toEqual([
      ["quantity", "", "wss: 3"],
      ["quantity", "", "runes: -2"],
      ["quantity", "", "new: 1"],
    ]);
    expect(result.state.currency).toEqual([
      { sourceId: "gold", code: "gold", quantity: 7 },
      { sourceId: "wallet", code: "wss", quantity: 8 },
      { sourceId: "wallet", code: "new", quantity: 1 },
    ]);
    expect(result.state.sources.map((s) => [s.id, s.status])).toEqual([
      ["shared:1", "fresh"],
      ["wallet", "fresh"],
      ["gold", "stale"],
    ]);
  });

  it("numbers provisional ids over every snapshot item, ignored ones included", () => {
    const items = [0, 1, 2].map((i) => armor({ hash: `ignored-${i}`, sourceId: "old" })).concat(armor({ hash: "kept" }));
    const sources = [fresh("shared:1", 100), { id: "old", status: "stale" as const, observedAt: 50 }];
    expect(chain(take("s1", 100, items, sources)).state.items.map((i) => i.id)).toEqual(["new:s1:3"]);
  });

  it("does not change its arguments", () => {
    const previous = chain(take("s1", 100, [armor()])).state;
    const next = take("s2", 200, [armor({ quantity: 2 })]);
    const before = JSON.stringify([previous, next]);
    const result = reconcileSnapshot(previous, next);
    (result.state.items[0]!.attributes.modifiers as unknown[]).push({ name: "x", values: [] });
    expect(JSON.stringify([previous, next])).toBe(before);
  });
});
