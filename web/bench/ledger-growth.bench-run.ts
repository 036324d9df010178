import { it } from "vitest";
import { documentSchema, parseRecord } from "../src/pages/orvane/lib/ledger/records/schema";
import { simulateLedger } from "./ledger-simulation";

const DAYS = 365;
const PRINT_EVERY = 30;
const HOST_LIMIT = 64 * 1024 * 1024;

it(`simulates ${DAYS} days of use and prints the ledger's size every ${PRINT_EVERY} days`, { timeout: 7_200_000 }, () => {
  simulateLedger(DAYS, (day, stored) => {
    if (day % PRINT_EVERY !== 0 && day !== DAYS) return undefined;
    // As the store hands it back: a copy, validated again.
    const ledger = parseRecord(documentSchema, JSON.parse(JSON.stringify(stored)));
    const bytes = Buffer.byteLength(JSON.stringify(ledger));
    const snapshotBytes = Buffer.byteLength(JSON.stringify(ledger.snapshots));
    console.log(
      `day ${String(day).padStart(3)}: ${(bytes / 1024 / 1024).toFixed(2).padStart(7)} MiB ` +
        `(${((bytes / HOST_LIMIT) * 100).toFixed(0).padStart(3)}% of 64 MiB; ${ledger.snapshots.length} snapshots of ${(snapshotBytes / 1024 / 1024).toFixed(2)} MiB, ` +
        `${ledger.inventory.items.length} items, ${ledger.jobs.length} jobs, ${ledger.valuations.length} valuations, ${ledger.history.length} events)`,
    );
    return ledger;
  });
});
