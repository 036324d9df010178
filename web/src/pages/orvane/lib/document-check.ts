import { rejectCredentials } from "./credentials";
import { documentSchema, parseRecord } from "./schema";
import type { LedgerDocument } from "./types";

/**
 * The validated, normalised copy of a ledger document. The schema refuses unknown keys and scans
 * its free records for credential keys itself, so a document that passes needs no walk of its own;
 * one that fails is walked whole first, so that a credential key wins over every other fault.
 */
export function checkDocument(value: unknown): LedgerDocument {
  try {
    return parseRecord(documentSchema, value);
  } catch (failure) {
    rejectCredentials(value);
    throw failure;
  }
}
