/**
 * The page's only way to the native host. Inside the host a call goes to the host's bridge as an
 * event, and its answer comes back the same way; outside the host (a plain browser) nothing is
 * called: `isInsideHost` is false and `invoke` rejects.
 *
 * Each event carries one text: a header line, the JSON text of a `CallHeader` or an `AnswerHeader`,
 * then the payload as it stands: the arguments' JSON text, or their changes against the base that
 * the host keeps (`kept-base.ts`, which says when a call goes as changes and when again whole), or
 * the answer's JSON text (the plain error string on failure). A large document thus crosses once,
 * never escaped inside another JSON text, and a call's text is joined once from all its parts.
 *
 * Calls and answers of every size take this one route; the host packs a large answer, and the
 * bridge inflates it before the answer event.
 */
import constants from "../../../config/shared-constants.json";
import { KeptBase, type BasedCall } from "./kept-base";

export type HostArgs = Record<string, unknown>;
/** The JSON texts of arguments by name, whole or in parts, for a caller that has them already written. */
export type WrittenArgs = Readonly<Record<string, string | readonly string[]>>;

interface CallHeader {
  id: string;
  command: string;
  /** The call carries raw bytes instead of a JSON object, and no payload. */
  bytes: boolean;
  /** The id of the call whose text the payload's changes are against; absent when the payload is whole. */
  base?: string;
}

interface AnswerHeader {
  id: string;
  ok: boolean;
  resend: boolean;
  /** What the host kept as the base of the next large call. */
  base?: string;
}

/** Ends the header; a JSON header never holds one unescaped. */
const HEADER_END = "\n";

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
  /** The call's whole text, for a call sent again whole. */
  whole: () => string;
  based: BasedCall;
}

const pending = new Map<string, Pending>();
let listening = false;
const keptBase = new KeptBase();

/** Appends to parts the JSON text of args with the written arguments after them, each as its caller wrote it. */
function pushArguments(parts: string[], args: HostArgs, written: WrittenArgs): void {
  let separator = "{";
  const pushName = (name: string) => {
    parts.push(separator, `${JSON.stringify(name)}:`);
    separator = ",";
  };
  for (const [name, value] of Object.entries(args)) {
    const text = JSON.stringify(value) as string | undefined;
    if (text === undefined || Object.hasOwn(written, name)) continue;
    pushName(name);
    parts.push(text);
  }
  for (const [name, text] of Object.entries(written)) {
    pushName(name);
    if (typeof text === "string") parts.push(text);
    else for (const part of text) parts.push(part);
  }
  parts.push(separator === "{" ? "{}" : "}");
}

function receive(event: Event): void {
  const detail = String((event as CustomEvent).detail);
  const end = detail.indexOf(HEADER_END);
  if (end < 0) return;
  let header: unknown;
  try {
    header = JSON.parse(detail.slice(0, end));
  } catch {
    return;
  }
  if (header === null || typeof header !== "object") return;
  const { id, ok, resend, base } = header as Partial<AnswerHeader>;
  const call = pending.get(String(id));
  if (!call) return;
  if (keptBase.resends(call.based, resend === true)) {
    send(call.whole());
    return;
  }
  pending.delete(String(id));
  const text = detail.slice(end + HEADER_END.length);
  keptBase.answered(call.based, base, text);
  if (ok !== true) {
    call.reject(text);
    return;
  }
  try {
    // The answer's own JSON text keeps the key order the host wrote.
    call.resolve(JSON.parse(text));
  } catch {
    call.reject(`Invalid answer from the host: ${text}`);
  }
}

/** Offers the kept base parts that may be the text of the answer the host last said it kept. */
export function offerAnswerParts(parts: readonly string[]): void {
  keptBase.offerAnswerParts(parts);
}

export function isInsideHost(): boolean {
  // Set by the host on the page's global scope; absent in a plain browser.
  return (globalThis as Record<string, unknown>)[constants.hostFlag] === true;
}

/** Calls command with args and with the arguments whose JSON texts the caller has already written. */
export function invoke<T = unknown>(command: string, args: HostArgs = {}, written: WrittenArgs = {}): Promise<T> {
  if (!isInsideHost()) return Promise.reject(`${command} is only available inside the host`);
  if (!listening) {
    window.addEventListener(constants.answerEvent, receive);
    listening = true;
  }
  return new Promise<T>((resolve, reject) => {
    const id = crypto.randomUUID();
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const payload: string[] = [];
    if (!bytes) pushArguments(payload, args, written);
    const header = (base?: string) => {
      const fields: CallHeader = { id, command, bytes, ...(base === undefined ? {} : { base }) };
      return JSON.stringify(fields) + HEADER_END;
    };
    const whole = () => [header(), ...payload].join("");
    const based = keptBase.call(id, payload);
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject, whole, based });
    send(based.changes ? header(based.changes.base) + based.changes.payload : whole());
  });
}

function send(detail: string): void {
  window.dispatchEvent(new CustomEvent(constants.invokeEvent, { detail }));
}
