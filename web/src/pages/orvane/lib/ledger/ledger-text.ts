import { nextTurn, turnDue } from "../../../../lib/page-turns";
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
 * JSON.stringify(document). A trusted ledger is written from the kept texts of its fields and of
 * the records of its lists, so a save writes only what its transaction added or changed; the page
 * gets turns between the records it writes.
 */
export async function ledgerText(document: unknown): Promise<string> {
  if (!objectsFrozen(document)) return JSON.stringify(document);
  const parts: string[] = [];
  for (const [name, value] of Object.entries(document as object)) {
    const text = Array.isArray(value) ? `[${(await listTexts(value)).join(",")}]` : keptText(value);
    if (text !== undefined) parts.push(`${JSON.stringify(name)}:${text}`);
  }
  return `{${parts.join(",")}}`;
}

async function listTexts(list: readonly unknown[]): Promise<string[]> {
  const written = new Array<string>(list.length);
  for (let index = 0; index < list.length; index += 1) {
    written[index] = keptText(list[index]) ?? "null";
    if (turnDue()) await nextTurn();
  }
  return written;
}
