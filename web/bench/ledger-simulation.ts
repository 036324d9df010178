import { keepEvidenceOnce } from "../src/pages/orvane/lib/ledger/ledger-compaction";
import { reconcileSnapshot } from "../src/pages/orvane/lib/inventory/reconcile";
import { emptyDocument } from "../src/pages/orvane/lib/ledger/repository";
import { commitSnapshot } from "../src/pages/orvane/lib/ledger/snapshot-commit";
import type { WorkingLedger } from "../src/pages/orvane/lib/ledger/records/document-check";
import type { PriceEstimate, RealmKey } from "../src/pages/orvane/lib/ledger/types";
import { realmKey } from "../src/pages/orvane/lib/ledger/types";
import { claimBatch, enqueueJobs, settleJob } from "../src/pages/orvane/lib/ledger/valuation-jobs";
import { benchRealm, stashItem, stashSnapshot } from "./stash-fixtures";

// One account's use: a stash of 500 items read four times a day and 50 market checks a day.
const STASH_ITEMS = 500;
const REFRESHES_PER_DAY = 4;
const CHECKS_PER_DAY = 50;
const COMPARABLES = 20;
const DAY_MS = 86_400_000;

/** A market estimate of typical size: 20 comparables with their modifier lines and comparisons. */
function marketEstimate(fetchedAt: number): PriceEstimate {
  const listings = Array.from({ length: COMPARABLES }, (_, i) => ({
    id: `listing-${i}`,
    url: `https://zarn.example/market/listing-${i}`,
    name: "Harlequin Crest",
    priceText: `${i + 1} HR`,
    amount: i + 1,
    currency: "HR" as const,
    createdAt: fetchedAt - i * 1000,
    updatedAt: fetchedAt - i * 500,
    quality: "unique",
    baseCode: "uap",
    ethereal: false,
    corrupted: false,
    desecrated: false,
    sockets: 1,
    corruptionRolls: [],
    modifiers: Array.from({ length: 8 }, (_, m) => ({ name: `stat_${m}`, values: [m + i], label: `+${m + i} to stat ${m}` })),
    groupKey: JSON.stringify(["uap", "unique", 1, false]),
    matches: i % 2 === 0,
    differences: i % 2 === 0 ? [] : ["Sockets differ"],
    comparison: {
      eligible: true,
      distance: i / 100,
      tier: 0,
      differences: [{ key: "stat_1", label: "Stat 1", own: "3", other: String(i), impact: "minor" as const }],
      warnings: [],
    },
  }));
  return {
    status: "priced",
    low: 1,
    high: 3,
    currency: "HR",
    confidence: "review",
    samples: COMPARABLES,
    fetchedAt,
    source: "zarn-market-v1",
    window: "active-current-season",
    reasons: ["Nearest comparables by roll distance"],
    comparableUrls: listings.slice(0, 5).map((listing) => listing.url),
    market: {
      queryUrl: "https://api.zarn.example/market/search?q=uap",
      total: COMPARABLES,
      received: COMPARABLES,
      valid: COMPARABLES,
      matching: COMPARABLES / 2,
      truncated: false,
      valuation: {
        version: 2,
        method: "nearest",
        confidence: "medium",
        reasons: ["Five nearest"],
        selectedIds: listings.slice(0, 5).map((l) => l.id),
        prices: [{ currency: "HR", count: 5, low: 1, median: 2, high: 3 }],
        safeForCorruption: true,
      },
      listings,
      groups: [
        {
          key: listings[0]!.groupKey,
          label: "Shako, 1 socket",
          count: COMPARABLES,
          matching: true,
          prices: [{ currency: "HR", count: COMPARABLES, low: 1, median: 10, high: 20 }],
        },
      ],
      rolls: Array.from({ length: 8 }, (_, m) => ({ key: `stat_${m}`, label: `Stat ${m}`, ownValue: m, values: [{ value: m, count: 3, prices: [] }] })),
    },
  };
}

/**
 * Runs the given number of days of use on a fresh ledger of the realm through the repository's own
 * mutations, calling `afterDay` at the end of each day, and answers the ledger of the last day.
 */
export function simulateLedger(
  days: number,
  afterDay: (day: number, ledger: WorkingLedger) => WorkingLedger | void = () => undefined,
  realm: RealmKey = benchRealm,
): WorkingLedger {
  const context = { realm, key: realmKey(realm) };
  let ledger: WorkingLedger = emptyDocument(realm);
  let stash = Array.from({ length: STASH_ITEMS }, (_, i) => stashItem(i));
  let nextIndex = STASH_ITEMS;
  let snapshotCount = 0;
  let jobCount = 0;
  for (let day = 1; day <= days; day += 1) {
    for (let refresh = 0; refresh < REFRESHES_PER_DAY; refresh += 1) {
      const at = (day - 1) * DAY_MS + refresh * (DAY_MS / REFRESHES_PER_DAY) + 1;
      // Between reads a few items move and a few are sold and replaced.
      stash = stash.map((item, i) => ((i + day + refresh) % 50 === 0 ? stashItem(nextIndex++) : (i + refresh) % 30 === 0 ? stashItem(i, day + refresh) : item));
      const snapshot = stashSnapshot(`snapshot-${(snapshotCount += 1)}`, at, stash, realm);
      commitSnapshot(ledger, context, snapshot, reconcileSnapshot(ledger.inventory, snapshot));
    }
    const now = day * DAY_MS - 1;
    const present = ledger.inventory.items.filter((item) => item.status === "present");
    const requests = Array.from({ length: CHECKS_PER_DAY }, (_, i) => {
      const item = present[(day * CHECKS_PER_DAY + i) % present.length]!;
      return {
        jobId: `job-${(jobCount += 1)}`,
        realm,
        itemId: item.id,
        revision: item.revision,
        config: { source: "zarn-market-v1", window: "active-current-season" },
      };
    });
    const jobs = enqueueJobs(ledger, context, requests, now);
    claimBatch(ledger, 100, new Set(jobs.map((job) => job.id)));
    // Each settlement is a transaction of its own, and every transaction keeps the evidence once.
    for (const job of jobs) {
      settleJob(ledger, job.id, { state: "succeeded", estimate: marketEstimate(now) });
      keepEvidenceOnce(ledger, now);
    }
    ledger = afterDay(day, ledger) ?? ledger;
  }
  return ledger;
}
