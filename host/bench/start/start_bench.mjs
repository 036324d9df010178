// Starts the shipped program (through its bench host) and a bare WebKitGTK window by turns, each
// with fresh data folders, and prints the time from exec to WebKit's load-finished, to the page's
// header heading in the DOM and to the workspace shown (the first ledger read rendered as the
// source status), each beside the bare window's, with their ratios and the longest main-thread
// block of the page during start. Not a test: it prints figures. Runs on the display in DISPLAY.
// Usage: node start_bench.mjs <orvane_start_bench_host> <orvane_bare_window> [pairs]
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const MIN_PAIRS = 15;
const DEFAULT_PAIRS = 20;
const RUN_LIMIT_MS = 30000;
const BLOCK_GOAL_MS = 50;
const GOALS = { heading: 1.2, workspace: 1.3 };

const [programHost, bareWindow, pairsArgument] = process.argv.slice(2);
const pairs = Number(pairsArgument ?? DEFAULT_PAIRS);
if (!programHost || !bareWindow || !Number.isInteger(pairs) || pairs < MIN_PAIRS) {
  console.error(`usage: node start_bench.mjs <orvane_start_bench_host> <orvane_bare_window> [pairs, at least ${MIN_PAIRS}]`);
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.error("start_bench: no DISPLAY (run it under tools/with-xvfb)");
  process.exit(2);
}

const probe = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "start-probe.js"), "utf8");
const programs = {
  orvane: { binary: programHost, marks: { heading: "header.ov-header h1", workspace: ".ov-source-status" } },
  bare: { binary: bareWindow, marks: { heading: "h1", workspace: "[role=status]:not(:empty)" } },
};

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
const results = { orvane: [], bare: [] };
try {
  for (let pair = 0; pair < pairs; pair += 1) {
    // Alternate which goes first so that neither always meets a warmer machine.
    const order = pair % 2 === 0 ? ["orvane", "bare"] : ["bare", "orvane"];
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
console.log(`start benchmark: ${pairs} pairs, fresh data folders, empty ledger, medians`);
console.log(`load average (1, 5, 15 min): before ${loadBefore.map((l) => l.toFixed(2)).join(" ")}, after ${loadAfter.map((l) => l.toFixed(2)).join(" ")}`);
console.log("| from exec to | Orvane | bare window | ratio | goal |");
console.log("|---|---|---|---|---|");
for (const [label, key] of rows) {
  const orvane = median(results.orvane.map((run) => run[key]));
  const bare = median(results.bare.map((run) => run[key]));
  const goal = GOALS[key] ? `≤ ${GOALS[key]}×` : "";
  console.log(`| ${label} | ${seconds(orvane)} s | ${seconds(bare)} s | ${(orvane / bare).toFixed(2)}× | ${goal} |`);
}
const longest = (name) => results[name].map((run) => run.longestBlock);
console.log(
  `longest main-thread block of the page during start (goal ≤ ${BLOCK_GOAL_MS} ms): Orvane median ${median(longest("orvane")).toFixed(0)} ms, ` +
    `worst ${Math.max(...longest("orvane")).toFixed(0)} ms; bare window median ${median(longest("bare")).toFixed(0)} ms, worst ${Math.max(...longest("bare")).toFixed(0)} ms`,
);
const over = results.orvane.filter((run) => run.longestBlock > BLOCK_GOAL_MS).length;
console.log(`Orvane starts with a block over ${BLOCK_GOAL_MS} ms: ${over} of ${pairs}`);
const typical = [...results.orvane].sort((a, b) => a.longestBlock - b.longestBlock)[pairs >> 1];
console.log(
  "Orvane's blocks of 20 ms or more in one start, ms from exec (length): " +
    typical.blocks
      .filter((block) => block.length >= 20)
      .sort((a, b) => a.at - b.at)
      .map((block) => `${block.at.toFixed(0)} (${block.length.toFixed(0)})`)
      .join(", "),
);
