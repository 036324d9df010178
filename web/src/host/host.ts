/**
 * The page's only way to the native host. Inside the host a call goes to the host's bridge as an
 * event, and its answer comes back the same way; outside the host (a plain browser) nothing is
 * called: `isInsideHost` is false and `invoke` rejects.
 *
 * Each event carries one text: a header line, the JSON text of `[id, command, bytes, largeAnswer, base]` for a
 * call or `[id, ok, resend]` for an answer, then the payload as it stands: the arguments' JSON text, or
 * their changes against the last large call's when that call is the base (`call-changes.ts`), or the
 * answer's JSON text (the plain error string on failure). A large document thus crosses once, never
 * escaped inside another JSON text, and a call's text is joined once from all its parts. An answer
 * that says resend did not run the call: the host no longer holds its base, and the call goes again whole.
 */
import { BASE_MIN_LENGTH, changesAgainst, wholeText } from "./call-changes";
import type { SentText } from "./call-changes";

export type HostArgs = Record<string, unknown>;
/** The JSON texts of arguments by name, whole or in parts, for a caller that has them already written. */
export type WrittenArgs = Readonly<Record<string, string | readonly string[]>>;

/** How a call travels. */
export interface CallOptions {
  /** The answer may be many megabytes: the bridge then asks for it as a response body, which holds far less memory than a script message's reply. */
  largeAnswer?: boolean;
}

/** Events shared with the host's bridge script. */
const INVOKE_EVENT = "orvane-invoke";
const ANSWER_EVENT = "orvane-answer";
/** Ends the header; a JSON header never holds one unescaped. */
const HEADER_END = "\n";

interface HostGlobal {
  /** Set by the host on the page's global scope; absent in a plain browser. */
  isOrvaneHost?: boolean;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
  /** The call's whole text, for a call sent as changes. */
  whole?: () => string;
}

const pending = new Map<string, Pending>();
let listening = false;
/** The last large call's text, which the host keeps as the base of the next. */
let lastSent: SentText | undefined;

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
  if (!Array.isArray(header)) return;
  const [id, ok, resend] = header as [unknown, unknown, unknown];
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

export function isInsideHost(): boolean {
  return (globalThis as HostGlobal).isOrvaneHost === true;
}

/** Calls command with args and with the arguments whose JSON texts the caller has already written. */
export function invoke<T = unknown>(command: string, args: HostArgs = {}, written: WrittenArgs = {}, options: CallOptions = {}): Promise<T> {
  if (!isInsideHost()) return Promise.reject(`${command} is only available inside the host`);
  if (!listening) {
    window.addEventListener(ANSWER_EVENT, receive);
    listening = true;
  }
  return new Promise<T>((resolve, reject) => {
    const id = crypto.randomUUID();
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const largeAnswer = options.largeAnswer === true;
    const payload: string[] = [];
    if (!bytes) pushArguments(payload, args, written);
    const header = (base?: string) => JSON.stringify([id, command, bytes, largeAnswer, ...(base === undefined ? [] : [base])]) + HEADER_END;
    const whole = () => [header(), ...payload].join("");
    let length = 0;
    for (const part of payload) length += part.length;
    // A call whose answer may be large goes as a request body, and the host keeps no base of those.
    if (largeAnswer || length < BASE_MIN_LENGTH) return send(whole());
    const base = lastSent;
    const { changes, sent } = base ? changesAgainst(base, id, payload) : { sent: wholeText(id, payload) };
    lastSent = sent;
    if (!base || !changes) return send(whole());
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject, whole });
    send(header(base.id) + changes.payload);
  });
}

function send(detail: string): void {
  window.dispatchEvent(new CustomEvent(INVOKE_EVENT, { detail }));
}
