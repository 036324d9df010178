// Starts the shipped program (through its bench host) and a bare WebKitGTK window by turns, each
// with fresh data folders, and prints the time from exec to WebKit's load-finished, to the page's
// header heading in the DOM and to the workspace shown (the first ledger read rendered as the
// source status), each beside the bare window's, with their ratios and the longest main-thread
// block of the page during start. Given a second bench host (built from an earlier tree), it starts
// that one too, in the same turns, and prints its figures beside. Not a test: it prints figures.
// Runs on the display in DISPLAY.
// Usage: node start_bench.mjs <orvane_start_bench_host> <orvane_bare_window> [pairs] [earlier bench host]
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const MIN_PAIRS = 15;
const DEFAULT_PAIRS = 20;
const RUN_LIMIT_MS = 30000;
const BLOCK_GOAL_MS = 50;
const GOALS = { heading: 1.3, workspace: 1.5 };

const [programHost, bareWindow, pairsArgument, earlierHost] = process.argv.slice(2);
const pairs = Number(pairsArgument ?? DEFAULT_PAIRS);
if (!programHost || !bareWindow || !Number.isInteger(pairs) || pairs < MIN_PAIRS) {
  console.error(`usage: node start_bench.mjs <orvane_start_bench_host> <orvane_bare_window> [pairs, at least ${MIN_PAIRS}] [earlier bench host]`);
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.error("start_bench: no DISPLAY (run it under tools/with-xvfb)");
  process.exit(2);
}

const probe = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "start-probe.js"), "utf8");
const ORVANE_MARKS = { heading: "header.ov-header h1", workspace: ".ov-source-status" };
const programs = {
  orvane: { binary: programHost, marks: ORVANE_MARKS },
  ...(earlierHost ? { earlier: { binary: earlierHost, marks: ORVANE_MARKS } } : {}),
  bare: { binary: bareWindow, marks: { heading: "h1", workspace: "[role=status]:not(:empty)" } },
};
// The programs of the trees measured: this one, and the earlier one when given.
const trees = Object.keys(programs).filter((name) => name !== "bare");

const work = mkdtempSync(join(tmpdir(), "start-bench-"));
for (const [name, program] of Object.entries(programs)) {
  program.probe = join(work, `${name}-probe.js`);
  writeFileSync(program.probe, `globalThis.orvaneBenchMarks = ${JSON.stringify(program.marks)};\n${probe}`);
}

const wallClock = () => performance.timeOrigin + performance.now();

/** One start with fresh data folders: the times from exec (ms) and the page's longest block. */
function start(program, run) {
  const home = join(work, `run-${run}`);
  const env = { ...process.env, LANG: "C.UTF-8", LANGUAGE: "en", NO_AT_BRIDGE: "1" };
  env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = "1";
  env.WEBKIT_DISABLE_DMABUF_RENDERER = "1";
  for (const [variable, folder] of [["XDG_DATA_HOME", "data"], ["XDG_CACHE_HOME", "cache"], ["XDG_CONFIG_HOME", "config"], ["XDG_RUNTIME_DIR", "run"], ["TMPDIR", "tmp"]]) {
    env[variable] = join(home, folder);
    mkdirSync(env[variable], { recursive: true, mode: 0o700 });
  }
  return new Promise((resolve, reject) => {
    const exec = wallClock();
    const child = spawn(program.binary, [program.probe], { env, stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.stderr.on("data", (chunk) => (err += chunk));
    const limit = setTimeout(() => child.kill("SIGKILL"), RUN_LIMIT_MS);
    child.on("error", reject);
    child.on("close", () => {
      clearTimeout(limit);
      rmSync(home, { recursive: true, force: true });
      const loaded = /^LOADED (\d+)$/m.exec(out);
      const report = /^PROBE (.*)$/m.exec(out);
      if (!loaded || !report) return reject(new Error(`${program.binary} gave no report:\n${out}${err}`));
      const { marks, gaps } = JSON.parse(report[1]);
      const blocks = gaps.map(([at, length]) => ({ at: at - exec, length })).sort((a, b) => b.length - a.length);
      resolve({
        loadFinished: Number(loaded[1]) / 1000 - exec,
        heading: marks.heading - exec,
        workspace: marks.workspace - exec,
        longestBlock: blocks[0]?.length ?? 0,
        blocks,
      });
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const seconds = (ms) => (ms / 1000).toFixed(3);

const loadBefore = loadavg();
const names = Object.keys(programs);
const results = Object.fromEntries(names.map((name) => [name, []]));
try {
  for (let pair = 0; pair < pairs; pair += 1) {
    // Turn the order each round so that none always meets a warmer machine.
    const order = names.map((_, at) => names[(at + pair) % names.length]);
    for (const name of order) results[name].push(await start(programs[name], `${pair}-${name}`));
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
const loadAfter = loadavg();

const rows = [
  ["WebKit's load-finished", "loadFinished"],
  ["the header heading in the DOM", "heading"],
  ["the workspace shown", "workspace"],
];
const LABELS = { orvane: "Orvane", earlier: "earlier tree" };
const medianOf = (name, key) => median(results[name].map((run) => run[key]));
console.log(`start benchmark: ${pairs} rounds, fresh data folders, empty ledger, medians`);
console.log(`load average (1, 5, 15 min): before ${loadBefore.map((l) => l.toFixed(2)).join(" ")}, after ${loadAfter.map((l) => l.toFixed(2)).join(" ")}`);
console.log(`| from exec to | ${trees.map((name) => `${LABELS[name]} | ratio`).join(" | ")} | bare window | goal |`);
console.log(`|---|${trees.map(() => "---|---|").join("")}---|---|`);
for (const [label, key] of rows) {
  const bare = medianOf("bare", key);
  const cells = trees.map((name) => `${seconds(medianOf(name, key))} s | ${(medianOf(name, key) / bare).toFixed(2)}×`);
  const goal = GOALS[key] ? `≤ ${GOALS[key]}×` : "";
  console.log(`| ${label} | ${cells.join(" | ")} | ${seconds(bare)} s | ${goal} |`);
}
const longest = (name) => results[name].map((run) => run.longestBlock);
console.log(`longest main-thread block of the page during start (goal ≤ ${BLOCK_GOAL_MS} ms):`);
for (const name of names) {
  const over = longest(name).filter((length) => length > BLOCK_GOAL_MS).length;
  console.log(
    `  ${LABELS[name] ?? "bare window"}: median ${median(longest(name)).toFixed(0)} ms, worst ${Math.max(...longest(name)).toFixed(0)} ms, ` +
      `over ${BLOCK_GOAL_MS} ms in ${over} of ${pairs}`,
  );
}
for (const name of trees) {
  const typical = [...results[name]].sort((a, b) => a.longestBlock - b.longestBlock)[pairs >> 1];
  console.log(
    `${LABELS[name]}'s blocks of 20 ms or more in one start, ms from exec (length): ` +
      typical.blocks
        .filter((block) => block.length >= 20)
        .sort((a, b) => a.at - b.at)
        .map((block) => `${block.at.toFixed(0)} (${block.length.toFixed(0)})`)
        .join(", "),
  );
}
