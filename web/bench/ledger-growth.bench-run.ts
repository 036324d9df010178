import { it } from "vitest";
import { documentSchema, parseRecord } from "../src/pages/orvane/lib/ledger/schema";
import { simulateLedger } from "./ledger-simulation";

const DAYS = 365;
const PRINT_EVERY = 30;
const HOST_LIMIT = 64 * 1024 * 1024;

it(`simulates ${DAYS} days of use and prints the ledger's size every ${PRINT_EVERY} days`, { timeout: 7_200_000 }, () => {
  simulateLedger(DAYS, (day, stored) => {
    if (day % PRINT_EVERY !== 0 && day !== DAYS) return undefined;
    // As the store hands it back: a copy, validated again.
    const document = parseRecord(documentSchema, JSON.parse(JSON.stringify(stored)));
    const bytes = Buffer.byteLength(JSON.stringify(document));
    const snapshotBytes = Buffer.byteLength(JSON.stringify(document.snapshots));
    console.log(
      `day ${String(day).padStart(3)}: ${(bytes / 1024 / 1024).toFixed(2).padStart(7)} MiB ` +
        `(${((bytes / HOST_LIMIT) * 100).toFixed(0).padStart(3)}% of 64 MiB; ${document.snapshots.length} snapshots of ${(snapshotBytes / 1024 / 1024).toFixed(2)} MiB, ` +
        `${document.inventory.items.length} items, ${document.jobs.length} jobs, ${document.valuations.length} valuations, ${document.history.length} events)`,
    );
    return document;
  });
});
