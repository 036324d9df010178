/**
 * The page's only way to the native host. Inside the host a call goes to the host's bridge as an
 * event, and its answer comes back the same way; outside the host (a plain browser) nothing is
 * called: `isInsideHost` is false and `invoke` rejects.
 *
 * Each event carries one text: a header line, the JSON text of a `CallHeader` or an `AnswerHeader`,
 * then the payload as it stands: the arguments' JSON text, or their changes against the text the
 * host keeps as the base (`call-changes.ts`), or the answer's JSON text (the plain error string on
 * failure). A large document thus crosses once, never escaped inside another JSON text, and a
 * call's text is joined once from all its parts. An answer that says resend did not run the call:
 * the host no longer holds its base, and the call goes again whole. An answer's base says what the
 * host kept as the base of the next large call: the call's arguments ("call") or the answer's own
 * text ("answer"), which the page can send changes against once it has that text in its parts
 * (`offerAnswerParts`); when it says nothing, the host's base is what it was.
 *
 * Calls and answers of every size take this one route; the host packs a large answer, and the
 * bridge inflates it before the answer event.
 */
import constants from "../../../config/shared-constants.json";
import { changesAgainst, wholeText } from "./call-changes";
import type { SentText } from "./call-changes";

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
  base?: string;
}

/** Ends the header; a JSON header never holds one unescaped. */
const HEADER_END = "\n";

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
  /** The call's whole text, for a call sent as changes. */
  whole?: () => string;
  /** A large call's text, the base of the next if the host keeps it. */
  sent?: SentText;
}

const pending = new Map<string, Pending>();
let listening = false;
/** The text the host keeps as the base of the next large call, in its parts. */
let lastSent: SentText | undefined;
/** An answer's text that the host keeps as that base, until the page has it in parts. */
let keptAnswer: { id: string; text: string } | undefined;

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
  const { id, ok, resend } = header as Partial<AnswerHeader>;
  const call = pending.get(String(id));
  if (!call) return;
  if (resend === true && call.whole) {
    const whole = call.whole();
    call.whole = undefined;
    send(whole);
    return;
  }
  pending.delete(String(id));
  const text = detail.slice(end + HEADER_END.length);
  keep(String(id), (header as Partial<AnswerHeader>).base, call.sent, text);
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

function keep(id: string, base: string | undefined, sent: SentText | undefined, text: string): void {
  if (base === constants.keptCallBase && sent) {
    lastSent = sent;
    keptAnswer = undefined;
  } else if (base === constants.keptAnswerBase) {
    lastSent = undefined;
    keptAnswer = { id, text };
  }
}

/**
 * Takes parts as the text the host keeps of the last answer it said it kept, when they are that text
 * to the unit, so that the next large call can go as its changes against it.
 */
export function offerAnswerParts(parts: readonly string[]): void {
  if (!keptAnswer) return;
  const { id, text } = keptAnswer;
  let at = 0;
  for (const part of parts) {
    if (!text.startsWith(part, at)) return;
    at += part.length;
  }
  if (at !== text.length) return;
  lastSent = wholeText(id, parts);
  keptAnswer = undefined;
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
    const call: Pending = { resolve: resolve as (value: unknown) => void, reject };
    pending.set(id, call);
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const payload: string[] = [];
    if (!bytes) pushArguments(payload, args, written);
    const header = (base?: string) => {
      const fields: CallHeader = { id, command, bytes, ...(base === undefined ? {} : { base }) };
      return JSON.stringify(fields) + HEADER_END;
    };
    const whole = () => [header(), ...payload].join("");
    let length = 0;
    for (const part of payload) length += part.length;
    // Only a call's arguments of at least this many UTF-16 units go as changes or become a base; the
    // host keeps texts of at least as many bytes, which they always are.
    if (length < constants.baseMinLength) return send(whole());
    const base = lastSent;
    const { changes, sent } = base ? changesAgainst(base, id, payload) : { sent: wholeText(id, payload) };
    call.sent = sent;
    if (!base || !changes) return send(whole());
    call.whole = whole;
    send(header(base.id) + changes.payload);
  });
}

function send(detail: string): void {
  window.dispatchEvent(new CustomEvent(constants.invokeEvent, { detail }));
}
