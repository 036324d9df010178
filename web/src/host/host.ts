/**
 * The page's only way to the native host. Inside the host a call goes to the host's bridge as an
 * event carrying JSON text, and its answer comes back the same way; outside the host (a plain
 * browser) nothing is called: `isInsideHost` is false and `invoke` rejects.
 */

export type HostArgs = Record<string, unknown>;

/** Events shared with the host's bridge script; each carries one JSON text as its detail. */
const INVOKE_EVENT = "orvane-invoke";
const ANSWER_EVENT = "orvane-answer";

interface HostGlobal {
  /** Set by the host on the page's global scope; absent in a plain browser. */
  isOrvaneHost?: boolean;
}

interface Answer {
  id: string;
  ok: boolean;
  /** The answer's JSON text on success, the plain error string on failure. */
  text: string;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
}

const pending = new Map<string, Pending>();
let listening = false;

function receive(event: Event): void {
  let answer: Answer;
  try {
    answer = JSON.parse(String((event as CustomEvent).detail)) as Answer;
  } catch {
    return;
  }
  const call = pending.get(answer.id);
  if (!call) return;
  pending.delete(answer.id);
  if (!answer.ok) {
    call.reject(String(answer.text));
    return;
  }
  try {
    // The answer's own JSON text keeps the key order the host wrote.
    call.resolve(JSON.parse(answer.text));
  } catch {
    call.reject(`Invalid answer from the host: ${answer.text}`);
  }
}

export function isInsideHost(): boolean {
  return (globalThis as HostGlobal).isOrvaneHost === true;
}

export function invoke<T = unknown>(command: string, args: HostArgs = {}): Promise<T> {
  if (!isInsideHost()) return Promise.reject(`${command} is only available inside the host`);
  if (!listening) {
    window.addEventListener(ANSWER_EVENT, receive);
    listening = true;
  }
  return new Promise<T>((resolve, reject) => {
    const id = crypto.randomUUID();
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const payload = bytes ? "" : JSON.stringify(args);
    window.dispatchEvent(new CustomEvent(INVOKE_EVENT, { detail: JSON.stringify({ id, cmd: command, payload, bytes }) }));
  });
}
