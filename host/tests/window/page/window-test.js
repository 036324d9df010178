// Drives the command bridge of the real window through the same events as the page's host module
// and reports its verdict through the test_report command. Each event carries a JSON header line,
// then the payload as it stands.
const pending = new Map();
// Of each answer by its call's id: what the host kept as the base of the next call, and its text.
const keptBases = new Map();
const answerTexts = new Map();
window.addEventListener("orvane-answer", (event) => {
  const end = event.detail.indexOf("\n");
  const { id, ok, resend, base } = JSON.parse(event.detail.slice(0, end));
  const text = event.detail.slice(end + 1);
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  keptBases.set(id, base);
  answerTexts.set(id, text);
  if (resend === true) call.reject(`resend: ${text}`);
  else if (ok) call.resolve(JSON.parse(text));
  else call.reject(text);
});

function invoke(command, args = {}) {
  const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
  return invokeText({ id: crypto.randomUUID(), command, bytes }, bytes ? "" : JSON.stringify(args));
}

// Sends a call with the header's fields, and its payload as it stands.
function invokeText(header, payload) {
  return new Promise((resolve, reject) => {
    pending.set(header.id, { resolve, reject });
    window.dispatchEvent(new CustomEvent("orvane-invoke", { detail: JSON.stringify(header) + "\n" + payload }));
  });
}

const failures = [];
function expectEqual(name, actual, expected) {
  if (actual !== expected) failures.push(`${name}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

async function rejection(cmd, args) {
  try {
    const value = await invoke(cmd, args);
    return `resolved ${JSON.stringify(value)}`;
  } catch (error) {
    return typeof error === "string" ? error : `non-string rejection ${String(error)}`;
  }
}

const refusals = [
  ["orvane_delete", {}, "Command orvane_delete not found"],
  ["Orvane_load", { key: "k" }, "Command Orvane_load not found"],
  ["orvane_load ", { key: "k" }, "Command orvane_load  not found"],
  ["orvane_load", {}, "invalid args `key` for command `orvane_load`: command orvane_load missing required key key"],
  ["orvane_load", { key: 5 }, "invalid args `key` for command `orvane_load`: invalid type: integer `5`, expected a string"],
  [
    "orvane_load",
    new Uint8Array([1, 2]),
    "invalid args `key` for command `orvane_load`: command orvane_load expected a value for key key but the IPC call used a bytes payload",
  ],
  [
    "orvane_save",
    { key: "k", expected: 1.5, document: {} },
    "invalid args `expected` for command `orvane_save`: invalid type: floating point `1.5`, expected i64",
  ],
  [
    "orvane_save",
    { key: "k", expected: "1", document: {} },
    'invalid args `expected` for command `orvane_save`: invalid type: string "1", expected i64',
  ],
  ["orvane_save", { key: "k", expected: 0 }, "invalid args `document` for command `orvane_save`: command orvane_save missing required key document"],
  ["orvane_http_cancel", { id: 7 }, "invalid args `id` for command `orvane_http_cancel`: invalid type: integer `7`, expected a string"],
  ["orvane_http_request", {}, "invalid args `request` for command `orvane_http_request`: command orvane_http_request missing required key request"],
  ["orvane_open_auth", { url: null }, "invalid args `url` for command `orvane_open_auth`: invalid type: null, expected a string"],
  ["plugin:window|title", {}, "Command plugin:window|title not found"],
];

// Arguments longer than this many UTF-16 units go to the host in pieces, a script message each; a
// padding argument twice that long takes a call that way. A large call's arguments are kept by the
// window as the base of the next call's changes.
const PIECE_LENGTH = 512 * 1024;
const padding = "p".repeat(2 * PIECE_LENGTH);
const BASE_MIN_LENGTH = 64 * 1024;

async function run() {
  expectEqual("host flag", window.isOrvaneHost, true);
  expectEqual("bridge handler hidden from the page", typeof window.webkit, "undefined");
  expectEqual("inline script blocked", window.inlineScriptRan, undefined);
  expectEqual("inner width", window.innerWidth, 1100);
  expectEqual("inner height", window.innerHeight, 760);
  expectEqual("secure context", window.isSecureContext, true);
  expectEqual("random UUID", /^[0-9a-f-]{36}$/.test(crypto.randomUUID()), true);

  for (const [cmd, args, expected] of refusals) expectEqual(`${cmd} ${JSON.stringify(args)}`, await rejection(cmd, args), expected);
  const extra = await rejection("orvane_load", { key: "k", extra: 1, window: "x" });
  expectEqual("extra keys reach the body", extra, "resolved null");
  for (const [cmd, args, expected] of refusals) {
    if (args instanceof Uint8Array) continue;
    expectEqual(`in pieces: ${cmd} ${JSON.stringify(args)}`, await rejection(cmd, { ...args, padding }), expected);
  }
  expectEqual("a call in pieces reaches the command", await rejection("orvane_load", { key: "k", padding }), "resolved null");

  const ordered = await invoke("test_ordered");
  expectEqual("answer key order", Object.keys(ordered).join(","), "revision,document");
  expectEqual("nested key order", Object.keys(ordered.document).join(","), "b,a");

  const document = await fetch("/orvane.html");
  expectEqual("policy header", document.headers.get("content-security-policy"), POLICY);
  expectEqual("html type", document.headers.get("content-type"), "text/html");
  const missing = await fetch("/").then(() => "served", () => "failed");
  expectEqual("root path", missing, "failed");
  const real = await fetch("/__real/orvane.html").then((r) => r.text());
  const bundle = /src="([^"]+\.js)"/.exec(real);
  expectEqual("real page names its bundle", bundle !== null, true);
  if (bundle) {
    const script = await fetch(`/__real${bundle[1]}`);
    expectEqual("real bundle served", script.ok, true);
    expectEqual("script type", script.headers.get("content-type"), "text/javascript");
  }

  const stored = localStorage.getItem("window-test");
  localStorage.setItem("window-test", "kept");
  await checkLedgerStore(stored === null);
  if (stored === null) await checkLargeSaveLeavesThePageLive();
  if (stored === null) await checkCallsSentAsChanges();

  invoke("test_hang");
  await invoke("test_report", { failures, stored });
}

// The ledger store through the bridge: the first launch finds nothing and stores revision 1; each
// later launch, a new process on the same file, finds what the one before stored and raises it.
async function checkLedgerStore(firstLaunch) {
  const key = '["owner","account","season",true,false]';
  const ledger = (extra) => ({
    version: 1, realmKey: key, inventory: {}, jobs: [], valuations: [], alerts: [], attempts: [], snapshots: [], history: [], ...extra,
  });
  const before = await invoke("orvane_load", { key });
  const revision = before === null ? 0 : before.revision;
  expectEqual("stored revision at launch", revision === 0, firstLaunch);
  if (before !== null) expectEqual("stored note at launch", before.document.note, revision - 1);
  expectEqual("save", await invoke("orvane_save", { key, expected: revision, document: ledger({ note: revision }) }), revision + 1);
  expectEqual("stale save", await rejection("orvane_save", { key, expected: revision, document: ledger() }), "Storage conflict: refresh and retry");
  const credential = ledger({ session: [{ accessToken: "x" }] });
  expectEqual("credential save", await rejection("orvane_save", { key, expected: revision + 1, document: credential }), "Orvane document contains credential fields");
  const after = await invoke("orvane_load", { key });
  expectEqual("load answer order", Object.keys(after).join(","), "revision,document");
  expectEqual("loaded revision", after.revision, revision + 1);
  expectEqual("loaded members", Object.keys(after.document).join(","), "alerts,attempts,history,inventory,jobs,note,realmKey,snapshots,valuations,version");
  expectEqual("loaded note", after.document.note, revision);
  expectEqual("other key", await invoke("orvane_load", { key: key.toUpperCase() }), null);
}

// A 48 MiB save is read, checked and written away from the window's thread: the page's frames and
// timers keep coming while it runs.
async function checkLargeSaveLeavesThePageLive() {
  const key = '["owner","account","large",true,false]';
  const history = [];
  for (let i = 0, size = 0; size < 48 * 1024 * 1024; i++) {
    const note = `${"é".repeat(i % 5)}ü€${"😀".repeat(i % 3)}`;
    const entry = { at: 1700000000000 + i, id: `entry-${i}`, low: (i % 977) / 4, note, reasons: ["Comparable listings ask within 12% of each other"] };
    size += JSON.stringify(entry).length + 1;
    history.push(entry);
  }
  const document = { version: 1, realmKey: key, inventory: {}, jobs: [], valuations: [], alerts: [], attempts: [], snapshots: [], history };
  const frames = [];
  const ticks = [];
  let running = true;
  const frame = () => {
    frames.push(performance.now());
    if (running) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const timer = setInterval(() => ticks.push(performance.now()), 20);
  const saving = invoke("orvane_save", { key, expected: 0, document });
  const sent = performance.now();
  const revision = await saving;
  const ended = performance.now();
  running = false;
  clearInterval(timer);
  expectEqual("large save", revision, 1);
  // The web view itself holds the window's thread while it hands the text over (about a second
  // for 48 MiB on a quiet machine, several under a parallel test run), which the host cannot move;
  // the host's own part (reading, checking, writing) runs beside the window. So after that one
  // pause frames come again before the answer, and timers come all through the save.
  const during = (times) => times.filter((t) => t > sent && t < ended);
  const longestGap = (times) => {
    const points = [sent, ...during(times), ended];
    let longest = { from: sent, length: 0 };
    for (let i = 1; i < points.length; i++) {
      if (points[i] - points[i - 1] > longest.length) longest = { from: points[i - 1], length: points[i] - points[i - 1] };
    }
    return longest;
  };
  const took = Math.round(ended - sent);
  const frameGap = longestGap(frames);
  const framesAfterGap = during(frames).filter((t) => t > frameGap.from + frameGap.length).length;
  const tickGap = Math.round(longestGap(ticks).length);
  expectEqual(
    `frames after the longest pause of the large save (${framesAfterGap} of ${during(frames).length} in ${took} ms, ` +
      `pause ${Math.round(frameGap.length)} ms from ${Math.round(frameGap.from - sent)} ms)`,
    framesAfterGap >= MIN_FRAMES, true);
  expectEqual(`longest timer gap during the large save (${tickGap} ms)`, tickGap < MAX_TIMER_GAP_MS, true);
  const loaded = (await invoke("orvane_load", { key })).document.history;
  const same = loaded.length === history.length && loaded.every((entry, i) => entry.id === history[i].id && entry.note === history[i].note);
  expectEqual("large load, packed, answers the saved history", same, true);
}

// A large call's arguments, or a large answer, that the command hands back are kept by the window,
// and the answer says which; the next call may name that text as its base and send only its
// changes: the spans of the base to copy and the literals between them. A base the window does not
// hold, or changes that do not fit it, are answered "resend" and run nothing.
async function checkCallsSentAsChanges() {
  const key = '["owner","account","changes",true,false]';
  const members = `"version":1,"realmKey":${JSON.stringify(key)},"inventory":{},"jobs":[],"valuations":[],"alerts":[],"attempts":[],"snapshots":[],"history":[]`;
  const head = (expected) => `{"key":${JSON.stringify(key)},"expected":${expected},"document":{${members},"note":`;
  const tail = `,"padding":"${padding}"}}`;
  const first = head(0) + '"first"' + tail;
  const firstId = crypto.randomUUID();
  const save = (id, base) => ({ id, command: "orvane_save", bytes: false, ...(base === undefined ? {} : { base }) });
  expectEqual("large call sent whole", await invokeText(save(firstId), first), 1);
  expectEqual("large call kept as the base", keptBases.get(firstId), "call");
  const changes = (literal, spans) => `${JSON.stringify(spans)}\n${literal}`;
  const bytes = (text) => new TextEncoder().encode(text).length;
  const second = head(1) + '"second 😀"';
  const secondBytes = bytes(second);
  const copy = [first.length - tail.length, tail.length];
  for (const [name, base, payload] of [
    ["unknown base", "no-such-call", changes(second, [-1, secondBytes, ...copy])],
    ["span past the base", firstId, changes(second, [-1, secondBytes, copy[0], copy[1] + 1])],
    ["literals left over", firstId, changes(`${second}!`, [-1, secondBytes, ...copy])],
  ]) {
    expectEqual(`changes, ${name}`, await invokeText(save(crypto.randomUUID(), base), payload).catch(String),
      "resend: the call's base is no longer held");
  }
  // Revision 2 shows that the refused changes ran nothing.
  const secondId = crypto.randomUUID();
  const sent = invokeText(save(secondId, firstId), changes(second, [-1, secondBytes, ...copy]));
  expectEqual("changes in one message", await sent, 2);
  // Changes whose literals are large go in pieces, against the rebuilt text of the call before.
  const note = "t".repeat(PIECE_LENGTH + BASE_MIN_LENGTH);
  const third = head(2) + `"${note}"`;
  const inPieces = invokeText(save(crypto.randomUUID(), secondId), changes(third, [-1, third.length, secondBytes, tail.length]));
  expectEqual("changes in pieces", await inPieces, 3);
  const loadId = crypto.randomUUID();
  const loaded = await invokeText({ id: loadId, command: "orvane_load", bytes: false }, JSON.stringify({ key }));
  expectEqual("saved from changes", loaded.document.note === note && loaded.document.padding === padding, true);
  // The load's answer, {"revision":3,"document":…}, is the base now: a save copies its document.
  expectEqual("large answer kept as the base", keptBases.get(loadId), "answer");
  const answerHead = bytes('{"revision":3,"document":');
  const fourth = `{"key":${JSON.stringify(key)},"expected":3,"document":`;
  const fromAnswer = changes(`${fourth}}`, [-1, bytes(fourth), answerHead, bytes(answerTexts.get(loadId)) - answerHead - 1, -1, 1]);
  expectEqual("changes against the base the answer replaced", await invokeText(save(crypto.randomUUID(), firstId), fromAnswer).catch(String),
    "resend: the call's base is no longer held");
  expectEqual("changes against the answer", await invokeText(save(crypto.randomUUID(), loadId), fromAnswer), 4);
  expectEqual("saved from the answer", (await invoke("orvane_load", { key })).document.note, note);
}

const MIN_FRAMES = 10;
const MAX_TIMER_GAP_MS = 1000;

const POLICY =
  "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:";

run().catch((error) => invoke("test_report", { failures: [`crashed: ${error}`], stored: null }));
