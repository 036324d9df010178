import { z } from "zod";
import { boundedText } from "./bounded-text";
import { CREDENTIAL_FIELDS_MESSAGE, holdsCredentials, isCredentialKey } from "./credentials";
import { trustFrozenAs } from "../frozen-document";
import * as parse from "./record-parsers";

/** Field limits shared by every ledger record; lengths are UTF-16 code units. */
export const TEXT_MAX = 500;
const SNAPSHOT_SOURCES_MAX = 1001;
export const SNAPSHOT_ITEMS_MAX = 10_000;
const SNAPSHOT_BALANCES_MAX = 1000;
export const AFFIX_KEYS_MAX = 3;
const LISTING_HR_PRICE_MAX = 1_000_000_000;
export const LISTING_ID_PATTERN = /^[A-Za-z0-9_-]{1,128}$/;

const AFFIX_KEYS_UNIQUE_MESSAGE = "Affix keys must be unique";
const LISTING_PRICE_REQUIRED_MESSAGE = "A listing requires a positive HR amount or price text";

const text = boundedText(1, TEXT_MAX);
const time = z.number().min(0);
const positiveInt = z.number().int().positive();
const nonNegativeInt = z.number().int().nonnegative();
const nonNegative = z.number().nonnegative();
const bounded = (max: number) => boundedText(0, max);
const currencyCode = z.enum(["HR", "WSS"]);

/** An absolute URL by the WHATWG parser, any scheme. */
function url(max = Infinity) {
  return boundedText(0, max).refine((value) => {
    try {
      new URL(value);
      return true;
    } catch {
      return false;
    }
  }, "Invalid URL");
}

// The record schemas are built at their first parse, not at load, which they would slow by a fair
// share. The shared field schemas above and the document's outline, whose fields are read by name,
// are few and stay eager.

// Realm, snapshot and inventory records.

export const realmSchema = z.lazy(() =>
  z.strictObject({
    ownerId: text,
    account: text,
    seasonId: text,
    ladder: z.boolean(),
    hardcore: z.boolean(),
    origin: z.enum(["import", "live"]).optional(),
  }),
);

export const sourceSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    status: z.enum(["fresh", "stale", "failed"]),
    observedAt: time,
    kind: z.enum(["items", "currency"]).optional(),
  }),
);

const modifierSchema = z.lazy(() =>
  z.strictObject({
    name: text,
    values: z.array(z.union([z.string(), z.number()])),
  }),
);

const attributesSchema = z.lazy(() =>
  z.strictObject({
    quality: text,
    level: z.number().int().optional(),
    sockets: nonNegativeInt.optional(),
    occupiedSockets: nonNegativeInt.optional(),
    corruptionRolls: z.array(z.string()).optional(),
    ethereal: z.boolean().optional(),
    corrupted: z.boolean().optional(),
    desecration: z.string().optional(),
    socketContents: z.array(z.string()).optional(),
    modifiers: z.array(modifierSchema),
  }),
);

const observationShape = {
  hash: text,
  name: text,
  baseCode: text,
  sourceId: text,
  location: text,
  quantity: positiveInt,
  attributes: attributesSchema,
  // The free records are the only places where an unknown key can pass, so they scan their own.
  raw: z.record(z.string(), z.unknown()).refine((raw) => !holdsCredentials(raw), CREDENTIAL_FIELDS_MESSAGE),
};

/** An observation by zod alone; `observationSchema` is the same, answered mostly by its plain parser. */
export const zodObservationSchema = z.lazy(() => z.strictObject(observationShape));

export const currencySchema = z.lazy(() =>
  z.strictObject({
    sourceId: text,
    code: text,
    quantity: nonNegativeInt,
  }),
);

/** A snapshot by zod alone; `snapshotSchema` is the same, answered mostly by its plain parser. */
export const zodSnapshotSchema = z.lazy(() =>
  z.strictObject({
    version: z.literal(1),
    id: text,
    realm: realmSchema,
    observedAt: time,
    sources: z.array(sourceSchema).min(1).max(SNAPSHOT_SOURCES_MAX),
    items: z.array(zodObservationSchema).max(SNAPSHOT_ITEMS_MAX),
    currency: z.array(currencySchema).max(SNAPSHOT_BALANCES_MAX),
  }),
);

/** An item by zod alone; `itemSchema` is the same, answered mostly by its plain parser. */
export const zodItemSchema = z.lazy(() =>
  z.strictObject({
    ...observationShape,
    id: text,
    revision: positiveInt,
    status: z.enum(["present", "absent", "ambiguous"]),
    firstSeenAt: time,
    lastSeenAt: time,
    aliases: z.array(text),
    lastSnapshotId: z.string().default(""),
    identityEvidenceIds: z.array(text).default(() => []),
  }),
);

// The plain parsers of snapshots, items and events, field for field the schemas above.

const parsedText = parse.text(1, TEXT_MAX);
const parsedTime = parse.nonNegative;

const parsedRealm = parse.record({
  ownerId: parsedText,
  account: parsedText,
  seasonId: parsedText,
  ladder: parse.boolean,
  hardcore: parse.boolean,
  origin: parse.optional(parse.oneOf("import", "live")),
});

const parsedAttributes = parse.record({
  quality: parsedText,
  level: parse.optional(parse.number(Number.isSafeInteger)),
  sockets: parse.optional(parse.nonNegativeInt),
  occupiedSockets: parse.optional(parse.nonNegativeInt),
  corruptionRolls: parse.optional(parse.list(parse.text(0))),
  ethereal: parse.optional(parse.boolean),
  corrupted: parse.optional(parse.boolean),
  desecration: parse.optional(parse.text(0)),
  socketContents: parse.optional(parse.list(parse.text(0))),
  modifiers: parse.list(parse.record({ name: parsedText, values: parse.list(parse.either(parse.text(0), parse.number())) })),
});
const parsedRaw = parse.freeRecord(holdsCredentials);

const parsedObservationShape = {
  hash: parsedText,
  name: parsedText,
  baseCode: parsedText,
  sourceId: parsedText,
  location: parsedText,
  quantity: parse.positiveInt,
  // An item made from a checked snapshot shares the observation's frozen attributes and raw record.
  attributes: parse.trusting(parsedAttributes),
  raw: parse.trusting(parsedRaw),
};

/** Counts a checked and frozen observation's attributes and raw record as checked for the items made from it. */
export function trustObservationParts(observation: { attributes: object; raw: object }): void {
  trustFrozenAs(observation.attributes, parsedAttributes);
  trustFrozenAs(observation.raw, parsedRaw);
}

export const parsedObservation = parse.record(parsedObservationShape);

export const parsedSnapshot = parse.record({
  version: parse.oneOf(1),
  id: parsedText,
  realm: parsedRealm,
  observedAt: parsedTime,
  sources: parse.list(
    parse.record({
      id: parsedText,
      status: parse.oneOf("fresh", "stale", "failed"),
      observedAt: parsedTime,
      kind: parse.optional(parse.oneOf("items", "currency")),
    }),
    SNAPSHOT_SOURCES_MAX,
    1,
  ),
  items: parse.list(parsedObservation, SNAPSHOT_ITEMS_MAX),
  currency: parse.list(parse.record({ sourceId: parsedText, code: parsedText, quantity: parse.nonNegativeInt }), SNAPSHOT_BALANCES_MAX),
});

export const parsedItem = parse.record({
  ...parsedObservationShape,
  id: parsedText,
  revision: parse.positiveInt,
  status: parse.oneOf("present", "absent", "ambiguous"),
  firstSeenAt: parsedTime,
  lastSeenAt: parsedTime,
  aliases: parse.list(parsedText),
  lastSnapshotId: parse.withDefault(parse.text(0), () => ""),
  identityEvidenceIds: parse.withDefault(parse.list(parsedText), () => []),
});

export const observationSchema = parse.withParser(zodObservationSchema, parsedObservation);
export const snapshotSchema = parse.withParser(zodSnapshotSchema, parsedSnapshot);
export const itemSchema = parse.withParser(zodItemSchema, parsedItem);

export const inventorySchema = z.lazy(() =>
  z.strictObject({
    realm: realmSchema,
    snapshotId: z.string(),
    observedAt: time,
    items: z.array(itemSchema),
    currency: z.array(currencySchema),
    sources: z.array(sourceSchema),
    baselineSources: z.array(text).default(() => []),
    sourceWatermarks: z
      .record(z.string(), time)
      .refine((marks) => !Object.keys(marks).some(isCredentialKey), CREDENTIAL_FIELDS_MESSAGE)
      .default(() => ({})),
  }),
);

/** An event by zod alone; `eventSchema` is the same, answered mostly by its plain parser. */
export const zodEventSchema = z.lazy(() =>
  z.strictObject({
    type: z.enum(["baseline", "new", "moved", "quantity", "absent", "revised", "ambiguous"]),
    itemId: z.string(),
    at: time,
    detail: z.string(),
  }),
);

export const parsedEvent = parse.record({
  type: parse.oneOf("baseline", "new", "moved", "quantity", "absent", "revised", "ambiguous"),
  itemId: parse.text(0),
  at: parsedTime,
  detail: parse.text(0),
});

export const eventSchema = parse.withParser(zodEventSchema, parsedEvent);

// Valuation, market evidence and listing records.

/** Up to three distinct keys, handed back sorted by UTF-16 code units. */
const affixKeys = z.lazy(() =>
  z
    .array(text)
    .max(AFFIX_KEYS_MAX)
    .refine((keys) => new Set(keys).size === keys.length, AFFIX_KEYS_UNIQUE_MESSAGE)
    .transform((keys) => [...keys].sort()),
);

export const affixSearchSchema = z.lazy(() =>
  z.strictObject({
    version: z.literal(1),
    keys: affixKeys,
  }),
);

export const priceConfigSchema = z.lazy(() =>
  z.strictObject({
    source: text,
    window: text,
    affixSearch: affixSearchSchema.optional(),
  }),
);

export const requestSchema = z.lazy(() =>
  z.strictObject({
    jobId: text,
    realm: realmSchema,
    itemId: text,
    revision: positiveInt,
    config: priceConfigSchema,
  }),
);

export const marketPriceSummarySchema = z.lazy(() =>
  z.strictObject({
    currency: currencyCode,
    count: positiveInt,
    low: nonNegative,
    median: nonNegative,
    high: nonNegative,
  }),
);

const summaries = z.lazy(() => z.array(marketPriceSummarySchema).max(2));

const differenceSchema = z.lazy(() =>
  z.strictObject({
    key: text,
    label: bounded(1000),
    own: bounded(1000),
    other: bounded(1000),
    impact: z.enum(["minor", "major", "unknown"]),
  }),
);

export const marketComparisonSchema = z.lazy(() =>
  z.strictObject({
    eligible: z.boolean(),
    distance: nonNegative,
    tier: nonNegativeInt,
    differences: z.array(differenceSchema).max(250),
    warnings: z.array(bounded(1000)).max(100),
  }),
);

/** @public */
export const marketModifierSchema = z.lazy(() =>
  z.strictObject({
    name: text,
    values: z.array(z.number()).max(10),
    label: bounded(1000),
  }),
);

const comparableSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    url: url(1000),
    name: text,
    priceText: bounded(2000),
    amount: z.number().positive().optional(),
    currency: currencyCode.optional(),
    createdAt: time,
    updatedAt: time,
    quality: text,
    baseCode: text,
    ethereal: z.boolean(),
    corrupted: z.boolean(),
    desecrated: z.boolean(),
    sockets: nonNegativeInt,
    corruptionRolls: z.array(text).max(100),
    modifiers: z.array(marketModifierSchema).max(200),
    groupKey: bounded(20_000),
    matches: z.boolean(),
    differences: z.array(bounded(1000)).max(100),
    comparison: marketComparisonSchema.optional(),
  }),
);

export const marketValuationSchema = z.lazy(() =>
  z.strictObject({
    version: z.union([z.literal(1), z.literal(2)]),
    method: z.enum(["exact", "nearest", "none"]),
    confidence: z.enum(["high", "medium", "low", "insufficient"]),
    reasons: z.array(bounded(1000)).max(100),
    selectedIds: z.array(text).max(50),
    prices: summaries,
    safeForCorruption: z.boolean(),
  }),
);

const priceGroupSchema = z.lazy(() =>
  z.strictObject({
    key: bounded(20_000),
    label: bounded(2000),
    count: positiveInt,
    matching: z.boolean(),
    prices: summaries,
  }),
);

const rollValueSchema = z.lazy(() =>
  z.strictObject({
    value: z.number(),
    count: positiveInt,
    prices: summaries,
  }),
);

const rollSchema = z.lazy(() =>
  z.strictObject({
    key: text,
    label: bounded(1000),
    ownValue: z.number().nullable(),
    rangeKind: z.enum(["combined", "unverified"]).optional(),
    rangeNote: bounded(1000).optional(),
    min: z.number().optional(),
    max: z.number().optional(),
    values: z.array(rollValueSchema).max(50),
  }),
);

const evidenceAffixSearchSchema = z.lazy(() =>
  z.strictObject({
    version: z.literal(1),
    keys: affixKeys,
    labels: z.array(bounded(1000)).max(AFFIX_KEYS_MAX),
  }),
);

export const marketEvidenceSchema = z.lazy(() =>
  z.strictObject({
    queryUrl: url(8192),
    affixSearch: evidenceAffixSearchSchema.optional(),
    total: nonNegativeInt,
    received: nonNegativeInt,
    valid: nonNegativeInt,
    matching: nonNegativeInt,
    truncated: z.boolean(),
    valuation: marketValuationSchema.optional(),
    listings: z.array(comparableSchema).max(50),
    groups: z.array(priceGroupSchema).max(50),
    rolls: z.array(rollSchema).max(200),
  }),
);

/** The estimate by zod alone; `estimateSchema` is the same, answered mostly by its plain parser. */
export const zodEstimateSchema = z.lazy(() =>
  z.strictObject({
    status: z.enum(["priced", "unpriced"]),
    low: nonNegative.optional(),
    high: nonNegative.optional(),
    currency: currencyCode,
    confidence: z.enum(["sufficient", "review"]),
    samples: nonNegativeInt.optional(),
    fetchedAt: time,
    source: text,
    window: text,
    reasons: z.array(z.string()),
    comparableUrls: z.array(url()),
    market: marketEvidenceSchema.optional(),
  }),
);

// The plain parser of an estimate, field for field the schemas above: estimates are the bulk of a ledger.

const parsedBounded = (max: number) => parse.text(0, max);
const parsedCurrency = parse.oneOf("HR", "WSS");

const parsedSummaries = parse.list(
  parse.record({
    currency: parsedCurrency,
    count: parse.positiveInt,
    low: parse.nonNegative,
    median: parse.nonNegative,
    high: parse.nonNegative,
  }),
  2,
);

const parsedAffixKeys: parse.Parser<string[]> = (value) => {
  const keys = parse.list(parsedText, AFFIX_KEYS_MAX)(value);
  return keys === parse.REFUSED || new Set(keys).size !== keys.length ? parse.REFUSED : keys.sort();
};

const parsedComparison = parse.record({
  eligible: parse.boolean,
  distance: parse.nonNegative,
  tier: parse.nonNegativeInt,
  differences: parse.list(
    parse.record({
      key: parsedText,
      label: parsedBounded(1000),
      own: parsedBounded(1000),
      other: parsedBounded(1000),
      impact: parse.oneOf("minor", "major", "unknown"),
    }),
    250,
  ),
  warnings: parse.list(parsedBounded(1000), 100),
});

const parsedComparable = parse.record({
  id: parsedText,
  url: parse.url(1000),
  name: parsedText,
  priceText: parsedBounded(2000),
  amount: parse.optional(parse.positive),
  currency: parse.optional(parsedCurrency),
  createdAt: parsedTime,
  updatedAt: parsedTime,
  quality: parsedText,
  baseCode: parsedText,
  ethereal: parse.boolean,
  corrupted: parse.boolean,
  desecrated: parse.boolean,
  sockets: parse.nonNegativeInt,
  corruptionRolls: parse.list(parsedText, 100),
  modifiers: parse.list(parse.record({ name: parsedText, values: parse.list(parse.number(), 10), label: parsedBounded(1000) }), 200),
  groupKey: parsedBounded(20_000),
  matches: parse.boolean,
  differences: parse.list(parsedBounded(1000), 100),
  comparison: parse.optional(parsedComparison),
});

const parsedValuation = parse.record({
  version: parse.oneOf(1, 2),
  method: parse.oneOf("exact", "nearest", "none"),
  confidence: parse.oneOf("high", "medium", "low", "insufficient"),
  reasons: parse.list(parsedBounded(1000), 100),
  selectedIds: parse.list(parsedText, 50),
  prices: parsedSummaries,
  safeForCorruption: parse.boolean,
});

const parsedRoll = parse.record({
  key: parsedText,
  label: parsedBounded(1000),
  ownValue: parse.nullable(parse.number()),
  rangeKind: parse.optional(parse.oneOf("combined", "unverified")),
  rangeNote: parse.optional(parsedBounded(1000)),
  min: parse.optional(parse.number()),
  max: parse.optional(parse.number()),
  values: parse.list(parse.record({ value: parse.number(), count: parse.positiveInt, prices: parsedSummaries }), 50),
});

const parsedEvidence = parse.record({
  queryUrl: parse.url(8192),
  affixSearch: parse.optional(parse.record({ version: parse.oneOf(1), keys: parsedAffixKeys, labels: parse.list(parsedBounded(1000), AFFIX_KEYS_MAX) })),
  total: parse.nonNegativeInt,
  received: parse.nonNegativeInt,
  valid: parse.nonNegativeInt,
  matching: parse.nonNegativeInt,
  truncated: parse.boolean,
  valuation: parse.optional(parsedValuation),
  listings: parse.list(parsedComparable, 50),
  groups: parse.list(
    parse.record({ key: parsedBounded(20_000), label: parsedBounded(2000), count: parse.positiveInt, matching: parse.boolean, prices: parsedSummaries }),
    50,
  ),
  rolls: parse.list(parsedRoll, 200),
});

export const parsedEstimate = parse.record({
  status: parse.oneOf("priced", "unpriced"),
  low: parse.optional(parse.nonNegative),
  high: parse.optional(parse.nonNegative),
  currency: parsedCurrency,
  confidence: parse.oneOf("sufficient", "review"),
  samples: parse.optional(parse.nonNegativeInt),
  fetchedAt: parsedTime,
  source: parsedText,
  window: parsedText,
  reasons: parse.list(parse.text(0)),
  comparableUrls: parse.list(parse.url()),
  market: parse.optional(parsedEvidence),
});

export const estimateSchema = parse.withParser(zodEstimateSchema, parsedEstimate);

/** A job by zod alone; `jobSchema` is the same, answered mostly by its plain parser. */
export const zodJobSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    request: requestSchema,
    state: z.enum(["queued", "running", "succeeded", "unpriced", "failed", "cancelled", "stale"]),
    createdAt: time,
    snapshotId: z.string().default(""),
    estimate: estimateSchema.optional(),
    error: z.string().optional(),
  }),
);

export const parsedJob = parse.record({
  id: parsedText,
  request: parse.record({
    jobId: parsedText,
    realm: parsedRealm,
    itemId: parsedText,
    revision: parse.positiveInt,
    config: parse.record({
      source: parsedText,
      window: parsedText,
      affixSearch: parse.optional(parse.record({ version: parse.oneOf(1), keys: parsedAffixKeys })),
    }),
  }),
  state: parse.oneOf("queued", "running", "succeeded", "unpriced", "failed", "cancelled", "stale"),
  createdAt: parsedTime,
  snapshotId: parse.withDefault(parse.text(0), () => ""),
  estimate: parse.optional(parsedEstimate),
  error: parse.optional(parse.text(0)),
});

export const jobSchema = parse.withParser(zodJobSchema, parsedJob);

export const thresholdSchema = z.lazy(() =>
  z.strictObject({
    value: nonNegative,
    currency: currencyCode,
    version: positiveInt,
  }),
);

export const alertSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    itemId: text,
    revision: positiveInt,
    jobId: text,
    createdAt: time,
    threshold: thresholdSchema,
  }),
);

const submissionSchema = z.lazy(() =>
  z
    .strictObject({
      hash: text,
      hashes: z.array(text).min(1).max(20),
      fingerprint: boundedText(1, 100_000),
      quantity: positiveInt,
      snapshotId: text,
      itemName: text.optional(),
      location: text.optional(),
      hrPrice: z.number().min(0).max(LISTING_HR_PRICE_MAX),
      priceText: bounded(500),
      startedAt: time,
    })
    .superRefine((submission, context) => {
      if (submission.hrPrice === 0 && submission.priceText === "") {
        context.addIssue({ code: "custom", path: ["priceText"], message: LISTING_PRICE_REQUIRED_MESSAGE });
      }
    }),
);

export const listingSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    realm: realmSchema,
    itemId: text,
    revision: positiveInt,
    price: text,
    note: bounded(2000),
    state: z.enum(["preview", "submitting", "confirmed", "uncertain", "failed"]),
    createdAt: time,
    listingId: z.string().optional(),
    error: bounded(1000).optional(),
    checkedAt: time.optional(),
    submission: submissionSchema.optional(),
  }),
);

const listingId = z.lazy(() => z.string().regex(LISTING_ID_PATTERN));

export const listingActionSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    realm: realmSchema,
    attemptId: text,
    listingId,
    kind: z.enum(["delete", "sold"]),
    state: z.enum(["submitting", "confirmed", "uncertain", "failed"]),
    createdAt: time,
    checkedAt: time.optional(),
    error: bounded(1000).optional(),
  }),
);

export const listingSaleUndoSchema = z.lazy(() =>
  z.strictObject({
    id: text,
    realm: realmSchema,
    actionId: text,
    attemptId: text,
    listingId,
    createdAt: time,
  }),
);

/** The one loose record: keys it does not list are dropped, not refused (but scanned first). */
const valuationEntryShape = {
  jobId: text,
  itemId: text,
  revision: z.number(),
  estimate: estimateSchema,
};
/** A valuation entry by zod alone; `valuationEntrySchema` is the same, answered mostly by its plain parser. */
export const zodValuationEntrySchema = z.lazy(() =>
  z
    .looseObject(valuationEntryShape)
    .refine(
      (entry) => !Object.keys(entry).some((key) => !Object.hasOwn(valuationEntryShape, key) && (isCredentialKey(key) || holdsCredentials(entry[key]))),
      CREDENTIAL_FIELDS_MESSAGE,
    )
    .transform(({ jobId, itemId, revision, estimate }) => ({ jobId, itemId, revision, estimate })),
);

const parsedValuationFields = parse.record({ jobId: parsedText, itemId: parsedText, revision: parse.number(), estimate: parsedEstimate });

/** The entry's own fields, checked; any other key is dropped once the scan has found no credential in it. */
export const parsedValuationEntry: parse.Parser<z.output<typeof zodValuationEntrySchema>> = (value) => {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return parse.REFUSED;
  const entry = value as Record<string, unknown>;
  const own: Record<string, unknown> = {};
  for (const key in entry) {
    if (Object.hasOwn(valuationEntryShape, key)) own[key] = entry[key];
    else if (isCredentialKey(key) || holdsCredentials(entry[key])) return parse.REFUSED;
  }
  return parsedValuationFields(own);
};

export const valuationEntrySchema = parse.withParser(zodValuationEntrySchema, parsedValuationEntry);

export const DEFAULT_THRESHOLD = { value: 0.1, currency: "HR", version: 1 } as const;

export const documentSchema = z.strictObject({
  version: z.literal(1),
  realmKey: text,
  realm: realmSchema,
  inventory: inventorySchema,
  threshold: thresholdSchema.default(() => ({ ...DEFAULT_THRESHOLD })),
  jobs: z.array(jobSchema),
  valuations: z.array(valuationEntrySchema),
  alerts: z.array(alertSchema),
  attempts: z.array(listingSchema),
  listingActions: z.array(listingActionSchema).optional(),
  listingSaleUndos: z.array(listingSaleUndoSchema).optional(),
  snapshots: z.array(snapshotSchema),
  history: z.array(eventSchema),
});

function issuePath(path: readonly PropertyKey[]): string {
  let out = "";
  for (const part of path) out += typeof part === "number" ? `[${part}]` : out ? `.${String(part)}` : String(part);
  return out || "(root)";
}

export interface ValidationIssue {
  path: readonly PropertyKey[];
  message: string;
}

/** One error listing every issue with its path. */
export function validationError(issues: readonly ValidationIssue[]): Error {
  return new Error(issues.map((issue) => `${issuePath(issue.path)}: ${issue.message}`).join("\n"));
}

/** The throwing form of a validator: the validated, normalised copy, or the validation error of its issues. */
export function parseRecord<Schema extends z.ZodType>(schema: Schema, value: unknown): z.output<Schema> {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  throw validationError(result.error.issues);
}
