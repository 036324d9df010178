import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { nextTurn, TURN_MS } from "@/lib/page-turns";
import { normalizeSharedStash, parseSnapshot, parseSnapshotInTurns, sharedStashUrl, SNAPSHOT_TEXT_MAX } from "./snapshot-import";
import { liveRealm, observation, snapshot } from "../../testing/ledger-fixtures";
import { stashRow } from "../../testing/listing-harness";
import { itKeepsTextLimits, passes } from "../../testing/text-limits";
import type { InventorySnapshot, RealmKey } from "../ledger/types";

vi.mock("@/lib/page-turns", async (original) => {
  const turns = await original<typeof import("@/lib/page-turns")>();
  return { ...turns, nextTurn: vi.fn(turns.nextTurn) };
});

afterEach(() => {
  vi.restoreAllMocks();
});

const realm = liveRealm();

/** One stash row as the service sends it, with the fields the reader uses and a few it passes through. */
function row(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    hash: "h1",
    name: "Harlequin Crest",
    base_code: "uap",
    base: { id: "uap", name: "Shako" },
    quality: { name: "Unique", id: 7 },
    item_level: 85,
    socket_count: 1,
    socketed_count: 1,
    is_ethereal: false,
    corrupted: true,
    desecrated: false,
    is_identified: true,
    corruptions: ["b", 3, "a"],
    modifiers: [
      { name: "all_skills", values: [2], label: "+2 to All Skills" },
      { name: "quantity", values: [1] },
    ],
    location: { storage: "Shared Stash", stash_page: 2, extra: "kept" },
    position: { column: 0, row: 4 },
    socketed: [
      {
        name: "Ist Rune",
        base_code: "r24",
        modifiers: [
          { name: "mf", values: [30] },
          { name: "b", values: ["x"] },
        ],
        icon: "ist",
      },
    ],
    ...overrides,
  };
}

const read = (answer: unknown) => normalizeSharedStash(answer, realm, 5000);
const text = (value: InventorySnapshot | Record<string, unknown>) => JSON.stringify(value);

const REFUSED: [string, string, string | RegExp | typeof SyntaxError][] = [
  ["bad JSON", "{", SyntaxError],
  [
    "a credential key in a raw payload, before the schema",
    text({ ...snapshot(), version: 2, items: [observation({ raw: { session_token: 1 } })] }),
    "Snapshot contains credential fields",
  ],
  ["a schema break", text({ ...snapshot(), version: 2 }), /version/],
  [
    "two sources of one id",
    text(
      snapshot({
        sources: [
          { id: "shared:1", status: "fresh", observedAt: 1 },
          { id: "shared:1", status: "stale", observedAt: 1 },
        ],
      }),
    ),
    "Duplicate source",
  ],
  [
    "a source read after its snapshot",
    text(snapshot({ sources: [{ id: "shared:1", status: "fresh", observedAt: 1001 }] })),
    "Source time is later than snapshot time",
  ],
  [
    "two items of one hash",
    text(snapshot({ items: [observation(), observation({ location: "x" })] })),
    "Duplicate item hash; resolve overlapping source reads first",
  ],
  ["an item of an unknown source", text(snapshot({ items: [observation({ sourceId: "other" })] })), "Item references an unknown source"],
  ["a balance of an unknown source", text(snapshot({ currency: [{ sourceId: "other", code: "wss", quantity: 1 }] })), "Item references an unknown source"],
  [
    "a repeated balance",
    text(
      snapshot({
        currency: [
          { sourceId: "shared:1", code: "wss", quantity: 1 },
          { sourceId: "shared:1", code: "wss", quantity: 2 },
        ],
      }),
    ),
    "Duplicate currency balance",
  ],
];

describe("parseSnapshot", () => {
  it("returns the validated snapshot of a file", () => {
    const file = snapshot({ currency: [{ sourceId: "shared:1", code: "wss", quantity: 2 }] });
    expect(parseSnapshot(text(file))).toEqual(file);
  });

  it("checks the size before parsing", () => {
    const padded = (length: number) => {
      const body = text(snapshot());
      return body + " ".repeat(length - body.length);
    };
    expect(() => parseSnapshot(padded(SNAPSHOT_TEXT_MAX))).not.toThrow();
    expect(() => parseSnapshot(padded(SNAPSHOT_TEXT_MAX + 1))).toThrow("Snapshot exceeds 10 MB");
    expect(() => parseSnapshot("{" + " ".repeat(SNAPSHOT_TEXT_MAX))).toThrow("Snapshot exceeds 10 MB");
  });

  it.each<[string, string, string | RegExp | typeof SyntaxError]>(REFUSED)("refuses %s", (_name, body, failure) => {
    expect(() => parseSnapshot(body)).toThrow(failure as string);
  });

  it("accepts items of stale and failed sources and a balance coded token_of_absolution", () => {
    const file = snapshot({
      sources: [{ id: "shared:1", status: "failed", observedAt: 1 }],
      currency: [{ sourceId: "shared:1", code: "token_of_absolution", quantity: 1 }],
    });
    expect(parseSnapshot(text(file)).items).toHaveLength(1);
  });
});

describe("sharedStashUrl", () => {
  // The gateway's tests admit every read of this fixture, so each URL built here is one the host sends.
  const fixture = resolve(__dirname, "../../../../../../fixtures/stash-reads.json");
  const reads = (JSON.parse(readFileSync(fixture, "utf8")) as { stashReads: { label: string; path: string }[] }).stashReads;

  it.each<[string, RealmKey]>([
    ["plain account, softcore ladder", { ...realm, account: "Abc" }],
    ["hardcore non-ladder", { ...realm, account: "Abc", hardcore: true, ladder: false }],
    ["account with a blank", { ...realm, account: "a b" }],
    ["account with marks, a slash and a non-ASCII letter", { ...realm, account: "x~!*'()/é" }],
  ])("builds the read of the gateway's fixture: %s", (label, target) => {
    const path = reads.find((read) => read.label === label)?.path;
    expect(path).toBeDefined();
    expect(sharedStashUrl(target)).toBe(`https://api.zarn.example${path}`);
  });
});

describe("normalizeSharedStash", () => {
  it("builds the observation and the sources of a read", () => {
    const answer = { items: [row()], currency: { version: 2, identifier: "abc", wss: 4, runes: { unused: 0, r01: 2 }, token_of_absolution: 1 }, other: {} };
    const result = read(answer);
    expect(result).toMatchObject({ version: 1, realm, observedAt: 5000 });
    expect(result.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(result.items).toEqual([
      {
        hash: "h1",
        name: "Harlequin Crest",
        baseCode: "uap",
        sourceId: "zarn:shared",
        location: "Shared 2 \u00b7 1,5",
        quantity: 1,
        attributes: {
          quality: "unique",
          level: 85,
          sockets: 1,
          occupiedSockets: 1,
          corruptionRolls: ["a", "b"],
          ethereal: false,
          corrupted: true,
          desecration: "false",
          socketContents: ['["Ist Rune","r24",["[\\"b\\",[\\"x\\"]]","[\\"mf\\",[30]]"]]'],
          modifiers: [
            { name: "all_skills", values: [2] },
            { name: "quantity", values: [1] },
          ],
        },
        raw: row(),
      },
    ]);
    expect(result.currency).toEqual([
      { sourceId: "zarn:currency:wss", code: "wss", quantity: 4 },
      { sourceId: "zarn:currency:runes.r01", code: "runes.r01", quantity: 2 },
      { sourceId: "zarn:currency:absolution", code: "token_of_absolution", quantity: 1 },
    ]);
    expect(result.sources).toEqual([
      { id: "zarn:shared", status: "fresh", observedAt: 5000 },
      { id: "zarn:currency:wss", status: "fresh", observedAt: 5000, kind: "currency" },
      { id: "zarn:currency:runes.r01", status: "fresh", observedAt: 5000, kind: "currency" },
      { id: "zarn:currency:absolution", status: "fresh", observedAt: 5000, kind: "currency" },
    ]);
  });

  it.each([{ items: [] }, { items: [], currency: {} }, { items: [], currency: { version: 1, nested: {} } }])(
    "records a read without balances as a failed currency source: %j",
    (answer) => {
      expect(read(answer).sources).toEqual([
        { id: "zarn:shared", status: "fresh", observedAt: 5000 },
        { id: "zarn:shared-currency", status: "failed", observedAt: 5000, kind: "currency" },
      ]);
    },
  );

  it("keeps shared stash rows above page 0 and drops the other known storages", () => {
    const at = (storage: string, stash_page?: number) => ({ storage, ...(stash_page !== undefined && { stash_page }) });
    const rows = [
      row({ hash: "a", location: at("Stash") }),
      row({ hash: "b", location: at("PERSONAL STASH") }),
      row({ hash: "c", location: at("inventory") }),
      row({ hash: "d", location: at("Cube") }),
      row({ hash: "e", location: at("equipped") }),
      row({ hash: "f", location: at("shared stash", 0) }),
      row({ hash: "g", location: at("SHARED STASH", 1) }),
      row({ hash: "g", location: at("cube") }),
    ];
    expect(read({ items: rows }).items.map((i) => i.hash)).toEqual(["g"]);
  });

  it.each<[string, () => unknown]>([
    ["a base from the base record", () => ({ items: [row({ base_code: undefined, base: { id: "xyz" } })] })],
    [
      "quantity from the first quantity modifier",
      () => ({
        items: [
          row({
            modifiers: [
              { name: "quantity", values: [5, 9] },
              { name: "quantity", values: [7] },
            ],
          }),
        ],
      }),
    ],
    ["quantity 1 for empty values", () => ({ items: [row({ modifiers: [{ name: "quantity", values: [] }] })] })],
    ["a single corruption text", () => ({ items: [row({ corruptions: "x" })] })],
    ["an empty corruption list", () => ({ items: [row({ corruptions: [] })] })],
    ["no corruption list for a number", () => ({ items: [row({ corruptions: 3 })] })],
    ["no desecration when absent", () => ({ items: [row({ desecrated: undefined })] })],
  ])("reads %s", (name, answer) => {
    const [observed] = read(JSON.parse(JSON.stringify(answer()))).items;
    const expected: Record<string, unknown> = {
      "a base from the base record": { baseCode: "xyz" },
      "quantity from the first quantity modifier": { quantity: 5 },
      "quantity 1 for empty values": { quantity: 1 },
      "a single corruption text": { attributes: expect.objectContaining({ corruptionRolls: ["x"] }) },
      "an empty corruption list": { attributes: expect.objectContaining({ corruptionRolls: [] }) },
      "no corruption list for a number": { attributes: expect.not.objectContaining({ corruptionRolls: expect.anything() }) },
      "no desecration when absent": { attributes: expect.not.objectContaining({ desecration: expect.anything() }) },
    };
    expect(observed).toMatchObject(expected[name] as object);
  });

  it.each<[string, Record<string, unknown>]>([
    ["base_code", { baseCode: "uap" }],
    ["base", { baseCode: "uap" }],
    ["item_level", { attributes: expect.not.objectContaining({ level: expect.anything() }) }],
    ["socket_count", { attributes: expect.not.objectContaining({ sockets: expect.anything() }) }],
    ["socketed_count", { attributes: expect.not.objectContaining({ occupiedSockets: expect.anything() }) }],
    ["is_ethereal", { attributes: expect.not.objectContaining({ ethereal: expect.anything() }) }],
    ["corrupted", { attributes: expect.not.objectContaining({ corrupted: expect.anything() }) }],
    ["desecrated", { attributes: expect.not.objectContaining({ desecration: expect.anything() }) }],
    ["corruptions", { attributes: expect.not.objectContaining({ corruptionRolls: expect.anything() }) }],
    ["socketed", { attributes: expect.not.objectContaining({ socketContents: expect.anything() }) }],
  ])("reads a row without %s and leaves out what it gives", (member, expected) => {
    const { [member]: _absent, ...rest } = row();
    const [observed] = read({ items: [rest] }).items;
    expect(observed).toMatchObject({ ...expected, raw: rest });
    expect(observed!.raw).not.toHaveProperty(member);
  });

  it("drops a row of another known storage that has no stash page", () => {
    expect(read({ items: [row({ location: { storage: "cube" } })] }).items).toEqual([]);
  });

  it.each<[string, unknown, string | RegExp]>([
    ["a belt row", { items: [row({ location: { storage: "belt", stash_page: 1 } })] }, "Invalid shared stash location"],
    ["a shared stash row without a page", { items: [row({ location: { storage: "shared stash" } })] }, "Invalid shared stash location"],
    ["a quantity given as text", { items: [row({ modifiers: [{ name: "quantity", values: ["5"] }] })] }, /quantity/],
    ["a quantity of 0", { items: [row({ modifiers: [{ name: "quantity", values: [0] }] })] }, /quantity/],
    ["a null base code", { items: [row({ base_code: null })] }, /base_code/],
    ["neither base code nor base", { items: [row({ base_code: undefined, base: undefined })] }, /baseCode/],
    ["a socketed item without a base code", { items: [row({ socketed: [{ name: "Ist", modifiers: [] }] })] }, /base_code/],
    ["a currency list", { items: [], currency: [] }, /currency/],
    ["a balance that is not whole", { items: [], currency: { wss: 1.5 } }, /currency\.wss/],
    ["token_of_absolution as 1.5", { items: [], currency: { token_of_absolution: 1.5 } }, /token_of_absolution/],
    ["token_of_absolution as text", { items: [], currency: { token_of_absolution: "1" } }, /token_of_absolution/],
    ["token_of_absolution as null", { items: [], currency: { token_of_absolution: null } }, /token_of_absolution/],
    ["token_of_absolution nested in the currency", { items: [], currency: { runes: { token_of_absolution: 1 } } }, "Snapshot contains credential fields"],
    ["token_of_absolution in a row", { items: [row({ token_of_absolution: 1 })], currency: { token_of_absolution: 1 } }, "Snapshot contains credential fields"],
    ["a credential key anywhere", { items: [], meta: { apiKey: "x" } }, "Snapshot contains credential fields"],
    ["a dotted code beside its nested twin", { items: [], currency: { "a.b": 1, a: { b: 2 } } }, "Duplicate source"],
    ["absolution beside token_of_absolution", { items: [], currency: { absolution: 1, token_of_absolution: 2 } }, "Duplicate source"],
    ["two kept rows of one hash", { items: [row(), row({ position: { column: 1, row: 1 } })] }, "Duplicate item hash; resolve overlapping source reads first"],
    [
      "10,001 rows, however many would be dropped",
      { items: Array.from({ length: 10_001 }, (_, i) => row({ hash: `h${i}`, location: { storage: "cube" } })) },
      /items/,
    ],
    ["an answer that is not an object", [], /expected object/],
  ])("fails on %s", (_name, answer, failure) => {
    expect(() => read(JSON.parse(JSON.stringify(answer)))).toThrow(failure);
  });

  it("fails when the kept rows make the snapshot text too large", () => {
    const big = "x".repeat(1_100_000);
    const rows = Array.from({ length: 10 }, (_, i) => row({ hash: `h${i}`, notes: big }));
    expect(() => read({ items: rows })).toThrow("Snapshot exceeds 10 MB");
  });
});

describe("parseSnapshotInTurns", () => {
  const items = (count: number) => Array.from({ length: count }, (_, index) => observation({ hash: `h${index}` }));
  const large = text(snapshot({ items: items(1200) }));
  const failureOf = (body: string) => {
    try {
      parseSnapshot(body);
    } catch (failure) {
      return (failure as Error).message;
    }
    throw new Error("parseSnapshot accepted the text");
  };

  it("answers what parseSnapshot answers, giving the page turns between items", async () => {
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += TURN_MS));
    vi.mocked(nextTurn).mockClear();
    expect(await parseSnapshotInTurns(large)).toEqual(parseSnapshot(large));
    expect(vi.mocked(nextTurn).mock.calls.length).toBeGreaterThanOrEqual(100);
  });

  it("reads a lone surrogate half as U+FFFD, whole and in turns", async () => {
    const hostile = large.replace('"name":"Shako"', '"name":"lone\\ud800high"');
    const names = (read: InventorySnapshot) => new Set(read.items.map((item) => item.name));
    expect(names(parseSnapshot(hostile))).toEqual(new Set(["lone\ufffdhigh", "Shako"]));
    expect(await parseSnapshotInTurns(hostile)).toEqual(parseSnapshot(hostile));
  });

  it.each<[string, string]>([
    ...REFUSED.map(([name, body]): [string, string] => [name, body]),
    ["a bad item in the last slice", text(snapshot({ items: [...items(1100), observation({ hash: "bad", quantity: 0 })] }))],
    ["a credential key in the last slice", text(snapshot({ items: [...items(1100), observation({ hash: "key", raw: { apiKey: "x" } })] }))],
    [
      "a credential key behind a bad item of an earlier slice",
      text(
        snapshot({ items: [observation({ hash: "bad", quantity: 0 }), ...items(1100), observation({ hash: "key", raw: { nested: [{ Set_Cookie: 1 }] } })] }),
      ),
    ],
    [
      "a credential key behind a bad envelope",
      text({ ...snapshot({ items: items(600) }), observedAt: -1, sources: [{ id: "shared:1", status: "fresh", observedAt: 0, authToken: "x" }] }),
    ],
    ["more items than a snapshot may hold", text(snapshot({ items: items(10_001) }))],
  ])("fails as parseSnapshot does on %s", async (_name, body) => {
    await expect(parseSnapshotInTurns(body)).rejects.toThrow(failureOf(body));
  });
});

describe("text limits in UTF-16 code units", () => {
  itKeepsTextLimits([
    ["snapshot", "item name", 500, (text) => passes(() => parseSnapshot(JSON.stringify(snapshot({ items: [observation({ name: text })] }))))],
    ["snapshot", "stash row base id", 500, (text) => passes(() => normalizeSharedStash({ items: [stashRow({ base: { id: text } })] }, liveRealm(), 1000))],
  ]);
});
