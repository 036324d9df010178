/**
 * The page's only way to the native host. Inside the host a call goes to the host's bridge as an
 * event, and its answer comes back the same way; outside the host (a plain browser) nothing is
 * called: `isInsideHost` is false and `invoke` rejects.
 *
 * Each event carries one text: a header line, the JSON text of `[id, command, bytes]` for a call
 * or `[id, ok]` for an answer, then the payload as it stands: the arguments' JSON text, or the
 * answer's JSON text (the plain error string on failure). A large document thus crosses once,
 * never escaped inside another JSON text.
 */

export type HostArgs = Record<string, unknown>;
/** The JSON texts of arguments by name, for a caller that has them already written. */
export type WrittenArgs = Readonly<Record<string, string>>;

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
}

const pending = new Map<string, Pending>();
let listening = false;

/** The JSON text of args with the written arguments after them, each as its caller wrote it. */
function argumentsText(args: HostArgs, written: WrittenArgs): string {
  const parts: string[] = [];
  for (const [name, value] of Object.entries(args)) {
    const text = JSON.stringify(value) as string | undefined;
    if (text !== undefined && !Object.hasOwn(written, name)) parts.push(`${JSON.stringify(name)}:${text}`);
  }
  for (const [name, text] of Object.entries(written)) parts.push(`${JSON.stringify(name)}:${text}`);
  return `{${parts.join(",")}}`;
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
  const [id, ok] = header as [unknown, unknown];
  const call = pending.get(String(id));
  if (!call) return;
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
export function invoke<T = unknown>(command: string, args: HostArgs = {}, written: WrittenArgs = {}): Promise<T> {
  if (!isInsideHost()) return Promise.reject(`${command} is only available inside the host`);
  if (!listening) {
    window.addEventListener(ANSWER_EVENT, receive);
    listening = true;
  }
  return new Promise<T>((resolve, reject) => {
    const id = crypto.randomUUID();
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const payload = bytes ? "" : argumentsText(args, written);
    const detail = JSON.stringify([id, command, bytes]) + HEADER_END + payload;
    window.dispatchEvent(new CustomEvent(INVOKE_EVENT, { detail }));
  });
}
