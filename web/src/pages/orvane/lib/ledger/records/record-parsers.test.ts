import { describe, expect, it } from "vitest";
import { record, REFUSED, text, trusting } from "./record-parsers";
import { freezeObjects, trustAs } from "../frozen-document";
import type { z } from "zod";
import {
  estimateSchema,
  eventSchema,
  itemSchema,
  jobSchema,
  observationSchema,
  parsedEstimate,
  parsedEvent,
  parsedItem,
  parsedJob,
  parsedObservation,
  parsedSnapshot,
  parsedValuationEntry,
  snapshotSchema,
  valuationEntrySchema,
  zodEstimateSchema,
  zodEventSchema,
  zodItemSchema,
  zodJobSchema,
  zodObservationSchema,
  zodSnapshotSchema,
  zodValuationEntrySchema,
} from "./schema";
import { item, marketEstimate, snapshot } from "../../../testing/ledger-fixtures";

/** An estimate with every optional field of its records present. */
function fullEstimate(): Record<string, unknown> {
  const estimate = structuredClone(marketEstimate()) as unknown as { market: Record<string, unknown> & { listings: object[]; rolls: object[] } };
  estimate.market.rolls = [
    { key: "life", label: "Life", ownValue: 3, rangeKind: "combined", rangeNote: "Two rolls", min: 1, max: 5, values: [{ value: 3, count: 2, prices: [] }] },
  ];
  estimate.market.listings.push({ ...estimate.market.listings[0], id: "l2", amount: undefined, currency: undefined, comparison: undefined });
  return estimate as unknown as Record<string, unknown>;
}

type Path = (string | number)[];

/** The path of every value inside value, parents first. */
function paths(value: unknown, at: Path = []): Path[] {
  if (typeof value !== "object" || value === null) return [];
  return Object.entries(value).flatMap(([key, child]) => {
    const path: Path = [...at, Array.isArray(value) ? Number(key) : key];
    return [path, ...paths(child, path)];
  });
}

/** A copy of value with the value at path replaced, or deleted when replacement is `DELETE`. */
const DELETE = Symbol("delete");
function edited(value: Record<string, unknown>, path: Path, replacement: unknown): Record<string, unknown> {
  const copy = structuredClone(value);
  const parent = path.slice(0, -1).reduce<unknown>((node, key) => (node as Record<string, unknown>)[key], copy) as Record<string | number, unknown>;
  const last = path.at(-1)!;
  if (replacement === DELETE) delete parent[last];
  else parent[last] = replacement;
  return copy;
}

/** Both schemas answer alike: the same output, its keys in the same order, or the same issues. */
function expectSameAnswer(fast: z.ZodType, walk: z.ZodType, value: unknown): void {
  const answer = fast.safeParse(value);
  const walked = walk.safeParse(value);
  expect(answer.success).toBe(walked.success);
  if (answer.success && walked.success) {
    expect(answer.data).toStrictEqual(walked.data);
    expect(JSON.stringify(answer.data)).toBe(JSON.stringify(walked.data));
  } else {
    expect(answer.error?.issues).toEqual(walked.error?.issues);
  }
}

/** A full item: every optional attribute present, a free record with values of each kind. */
function fullItem(): Record<string, unknown> {
  const attributes = {
    quality: "unique",
    level: -2,
    sockets: 2,
    occupiedSockets: 1,
    corruptionRolls: ["r"],
    ethereal: true,
    corrupted: false,
    desecration: "d",
    socketContents: ["s"],
    modifiers: [{ name: "m", values: ["a", 1] }],
  };
  return { ...item(), attributes, raw: { a: 1, b: { c: [null, "x"] } }, lastSnapshotId: "snap-1", identityEvidenceIds: ["e"] } as unknown as Record<
    string,
    unknown
  >;
}

/** A full observation, the fields of a full item that a snapshot reads. */
function fullObservation(): Record<string, unknown> {
  const { hash, name, baseCode, sourceId, location, quantity, attributes, raw } = fullItem();
  return { hash, name, baseCode, sourceId, location, quantity, attributes, raw };
}

/** A snapshot with one full observation. */
function fullSnapshot(): Record<string, unknown> {
  return { ...snapshot(), items: [fullObservation()] };
}

/** A job with every optional field present: an affix search, an estimate, an error. */
function fullJob(): Record<string, unknown> {
  return {
    id: "j",
    request: {
      jobId: "j",
      realm: { ownerId: "o", account: "a", seasonId: "s", ladder: true, hardcore: false, origin: "live" },
      itemId: "i",
      revision: 1,
      config: { source: "s", window: "w", affixSearch: { version: 1, keys: ["b", "a"] } },
    },
    state: "succeeded",
    createdAt: 1,
    snapshotId: "snap-1",
    estimate: fullEstimate(),
    error: "e",
  };
}

/** A valuation entry with a key of its own that the schema drops. */
function fullValuationEntry(): Record<string, unknown> {
  return { jobId: "j", itemId: "i", revision: 1.5, estimate: fullEstimate(), legacy: { note: "dropped" } };
}

/** Each record with a plain parser, that parser and a full sample of it. */
const PARSED: [string, z.ZodType, z.ZodType, (value: unknown) => unknown, () => Record<string, unknown>][] = [
  ["estimate", estimateSchema, zodEstimateSchema, parsedEstimate, fullEstimate],
  ["item", itemSchema, zodItemSchema, parsedItem, fullItem],
  ["observation", observationSchema, zodObservationSchema, parsedObservation, fullObservation],
  ["snapshot", snapshotSchema, zodSnapshotSchema, parsedSnapshot, fullSnapshot],
  ["event", eventSchema, zodEventSchema, parsedEvent, () => ({ type: "moved", itemId: "", at: 0, detail: "a · b" })],
  ["job", jobSchema, zodJobSchema, parsedJob, fullJob],
  ["valuation entry", valuationEntrySchema, zodValuationEntrySchema, parsedValuationEntry, fullValuationEntry],
];

const WRONG_VALUES: unknown[] = [
  DELETE,
  undefined,
  null,
  "",
  "x",
  "x".repeat(1001),
  "not a url",
  -1,
  -0,
  0,
  1.5,
  2 ** 53,
  Infinity,
  NaN,
  true,
  [],
  {},
  ["a", "a"],
];

describe.each(PARSED)("the plain parser of an %s", (_name, fast, walk, parser, sample) => {
  it("answers every valid record exactly as the schema, a copy that shares no object with it", () => {
    const value = sample();
    const reordered = Object.fromEntries(Object.entries(value).reverse());
    for (const valid of [value, reordered]) {
      expect(parser(valid)).not.toBe(REFUSED);
      expectSameAnswer(fast, walk, valid);
    }
    expect(fast.parse(value)).not.toBe(value);
  });

  it("answers as the schema for each field deleted or replaced by a wrong value, and for each unknown key", () => {
    const value = sample();
    for (const path of paths(value)) for (const wrong of WRONG_VALUES) expectSameAnswer(fast, walk, edited(value, path, wrong));
    for (const wrong of [...WRONG_VALUES, "token", { token: 1 }]) expectSameAnswer(fast, walk, { ...value, [String(wrong)]: wrong });
  });
});

describe("the estimate's plain parser", () => {
  it("sorts affix keys, counts UTF-16 units and leaves the market evidence its own copy", () => {
    const estimate = fullEstimate();
    const unsorted = edited(estimate, ["market", "affixSearch", "keys"], ["b", "a"]);
    const surrogates = edited(estimate, ["source"], "\u{1F600}".repeat(250));
    for (const value of [unsorted, surrogates, marketEstimate()]) {
      expect(parsedEstimate(value)).not.toBe(REFUSED);
      expectSameAnswer(estimateSchema, zodEstimateSchema, value);
    }
    expect(parsedEstimate(edited(estimate, ["source"], "\u{1F600}".repeat(251)))).toBe(REFUSED);
    expect((estimateSchema.parse(estimate) as unknown as { market: object }).market).not.toBe(estimate.market);
  });

  it("refuses inside a record with the schema's own path and text", () => {
    const estimate = edited(fullEstimate(), ["market", "listings", 0, "url"], "not a url");
    const refused = jobSchema.safeParse({
      ...jobSchema.parse({
        id: "j",
        request: {
          jobId: "j",
          realm: { ownerId: "o", account: "a", seasonId: "s", ladder: true, hardcore: false },
          itemId: "i",
          revision: 1,
          config: { source: "s", window: "w" },
        },
        state: "succeeded",
        createdAt: 1,
      }),
      estimate,
    });
    expect(refused.error?.issues.map((issue) => [issue.path.join("."), issue.message])).toEqual([["estimate.market.listings.0.url", "Invalid URL"]]);
  });
});

describe("an answer counted as checked", () => {
  it("is answered as it is only by the parser that made it, and is frozen", () => {
    const parse = record({ name: text(1) });
    const other = record({ name: text(1) });
    const trusted = trustAs(parse({ name: "x" }) as { name: string }, parse);

    expect(Object.isFrozen(trusted)).toBe(true);
    expect(trusting(parse)(trusted)).toBe(trusted);
    for (const [parser, value] of [
      [other, trusted],
      [parse, parse({ name: "x" })],
      [parse, freezeObjects({ name: "x" })],
    ] as const) {
      const answer = trusting(parser)(value);
      expect(answer).not.toBe(value);
      expect(answer).toEqual(value);
    }
    expect(trusting(parse)(freezeObjects({ name: "" }))).toBe(REFUSED);
  });
});
