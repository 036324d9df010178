import { describe, expect, it } from "vitest";
import { REFUSED } from "./record-parsers";
import { estimateSchema, jobSchema, parsedEstimate, zodEstimateSchema } from "./schema";
import { marketEstimate } from "../../testing/ledger-fixtures";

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
function expectSameAnswer(value: unknown): void {
  const fast = estimateSchema.safeParse(value);
  const walked = zodEstimateSchema.safeParse(value);
  expect(fast.success).toBe(walked.success);
  if (fast.success && walked.success) {
    expect(fast.data).toStrictEqual(walked.data);
    expect(JSON.stringify(fast.data)).toBe(JSON.stringify(walked.data));
  } else {
    expect(fast.error?.issues).toEqual(walked.error?.issues);
  }
}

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

describe("the estimate's plain parser", () => {
  it("answers every valid estimate exactly as the schema, a copy that shares nothing with it", () => {
    const estimate = fullEstimate();
    const reordered = Object.fromEntries(Object.entries(estimate).reverse());
    const unsorted = edited(estimate, ["market", "affixSearch", "keys"], ["b", "a"]);
    const surrogates = edited(estimate, ["source"], "\u{1F600}".repeat(250));
    for (const value of [estimate, reordered, unsorted, surrogates, marketEstimate()]) {
      expect(parsedEstimate(value)).not.toBe(REFUSED);
      expectSameAnswer(value);
    }
    const parsed = estimateSchema.parse(estimate) as unknown as { market: object };
    expect(parsed.market).not.toBe(estimate.market);
  });

  it("answers as the schema for each field of the estimate deleted or replaced by a wrong value", () => {
    const estimate = fullEstimate();
    for (const path of paths(estimate)) for (const value of WRONG_VALUES) expectSameAnswer(edited(estimate, path, value));
    for (const value of [...WRONG_VALUES, "token", { token: 1 }]) expectSameAnswer({ ...estimate, [String(value)]: value });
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
