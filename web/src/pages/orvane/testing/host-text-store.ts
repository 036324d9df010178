/** A memory store that refuses what the host's store cannot read back: a text or key holding a lone surrogate half. */
import { MemoryStore } from "../lib/ledger/memory-repository";

const LONE_HALF_REFUSAL = "invalid unicode code point";

function holdsLoneHalf(value: unknown): boolean {
  if (typeof value === "string") return !value.isWellFormed();
  if (value === null || typeof value !== "object") return false;
  if (Array.isArray(value)) return value.some(holdsLoneHalf);
  return Object.entries(value).some(([key, field]) => !key.isWellFormed() || holdsLoneHalf(field));
}

export class HostTextStore extends MemoryStore {
  override async save(key: string, expected: number, document: unknown): Promise<number> {
    if (!key.isWellFormed() || holdsLoneHalf(document)) throw new Error(LONE_HALF_REFUSAL);
    return super.save(key, expected, document);
  }
}
