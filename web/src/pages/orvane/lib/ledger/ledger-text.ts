import { nextTurn, turnDue } from "@/lib/page-turns";
import { objectsFrozen } from "./frozen-document";

/** The JSON texts of the records and fields of trusted ledgers, written once: they never change. */
const texts = new WeakMap<object, string>();

function keptText(value: unknown): string | undefined {
  if (typeof value !== "object" || value === null) return JSON.stringify(value) as string | undefined;
  let text = texts.get(value);
  if (text === undefined) texts.set(value, (text = JSON.stringify(value)));
  return text;
}

/**
 * JSON.stringify(document), in parts to be joined once by the caller. A trusted ledger is written
 * from the kept texts of its fields and of the records of its lists, so a save writes only what its
 * transaction added or changed, and its many megabytes are copied once, into the text that leaves
 * the page, not once for each list and again for the whole. The page gets turns between the
 * records it writes.
 */
export async function ledgerTextParts(document: unknown): Promise<string[]> {
  if (!objectsFrozen(document)) return [JSON.stringify(document)];
  const parts = ["{"];
  for (const [name, value] of Object.entries(document as object)) {
    if (!Array.isArray(value)) {
      const text = keptText(value);
      if (text !== undefined) parts.push(parts.length > 1 ? "," : "", `${JSON.stringify(name)}:`, text);
      continue;
    }
    parts.push(parts.length > 1 ? "," : "", `${JSON.stringify(name)}:[`);
    for (let index = 0; index < value.length; index += 1) {
      parts.push(index > 0 ? "," : "", keptText(value[index]) ?? "null");
      if (turnDue()) await nextTurn();
    }
    parts.push("]");
  }
  parts.push("}");
  return parts;
}

/** The wait before texts are written ahead, by then the first picture after a load is drawn. */
const AHEAD_DELAY_MS = 1000;

/**
 * Writes the kept texts of a trusted ledger's fields and records ahead, with turns of the page
 * between, so that the first save after a load copies texts instead of writing a year's records
 * while the user waits. A save that comes first writes what is still missing itself.
 */
export function writeTextsAhead(document: unknown): void {
  if (!objectsFrozen(document)) return;
  const values = Object.values(document as object).flatMap((value: unknown) => (Array.isArray(value) ? (value as unknown[]) : [value]));
  const write = async () => {
    for (const value of values) {
      keptText(value);
      if (turnDue()) await nextTurn();
    }
  };
  // A wait, not a turn: the page's start goes first.
  setTimeout(() => void write(), AHEAD_DELAY_MS);
}
