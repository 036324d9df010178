// Prints the month benchmark's figures as one table, a column per launch: a ledger's name, or the
// name and "@earlier" for the earlier tree's launch on it.
// Usage: node month_table.mjs WORK_FOLDER LEDGER_FOLDER COLUMN...
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

const [work, ledgers, ...names] = process.argv.slice(2);
const MiB = 1024 * 1024;
const EARLIER = "@earlier";
/** A month's ledger starts at most this many times as long as an empty data folder does. */
const MONTH_START_GOAL = 1.5;
const MONTH_LEDGER = "day-30";

const runs = new Map();
for (const line of readFileSync(join(work, "memory"), "utf8").trim().split("\n")) {
  const [name, started, written, total, ...parts] = line.split(" ");
  runs.set(name, { started: Number(started), written: Number(written), peakKiB: Number(total), parts: parts.join(" ") });
}

const columns = names.map((name) => {
  const report = JSON.parse(readFileSync(join(work, `report.${name}`), "utf8"));
  const run = runs.get(name);
  const earlier = name.endsWith(EARLIER);
  const ledger = earlier ? name.slice(0, -EARLIER.length) : name;
  const file = join(ledgers, `${ledger}.json`);
  return { name, ledger, earlier, report, run, size: existsSync(file) ? statSync(file).size : 0 };
});

const seconds = (ms) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(2)} s` : "—");
const step = (column, name) => column.report.figures?.steps.find((figure) => figure.step === name);
const calls = (figure) => (figure ? `${figure.loads} / ${figure.saves}` : "—");

const shownAfter = (c) => (c?.report.figures?.shownAt ? c.report.figures.shownAt - c.run.started : NaN);
const emptyOf = (c) => columns.find((other) => other.ledger === "empty" && other.earlier === c.earlier);
const ratio = (value) => (Number.isFinite(value) ? `${value.toFixed(2)}×` : "—");

const rows = [
  ["ledger size", (c) => (c.size > 0 ? `${(c.size / MiB).toFixed(2)} MiB` : "—")],
  ["start to workspace shown", (c) => seconds(shownAfter(c))],
  ["  ÷ the empty data folder's", (c) => ratio(shownAfter(c) / shownAfter(emptyOf(c)))],
  ["  loads / saves until the start is quiet", (c) => calls(step(c, "start"))],
  ["  time in the host's loads and saves", (c) => seconds(step(c, "start")?.hostMs)],
  ["  processor time until then", (c) => seconds(step(c, "start")?.cpuMs)],
];
for (const [label, name] of [
  ["price check of 4 items", "price check"],
  ["threshold change", "threshold change"],
  ["saved result opened", "saved result opened"],
  ["whole-stash check", "whole-stash check"],
]) {
  if (!columns.some((c) => step(c, name))) continue;
  rows.push([label, (c) => seconds(step(c, name)?.ms)]);
  rows.push(["  of which until the last store answer", (c) => seconds(step(c, name)?.lastAnswerMs)]);
  rows.push(["  time in the host's loads and saves", (c) => seconds(step(c, name)?.hostMs)]);
  rows.push(["  processor time", (c) => seconds(step(c, name)?.cpuMs)]);
  rows.push(["  loads / saves", (c) => calls(step(c, name))]);
  rows.push(["  bytes saved", (c) => (step(c, name) ? `${(step(c, name).savedBytes / MiB).toFixed(1)} MiB` : "—")]);
}
rows.push(["host's disk writes, whole run", (c) => `${(c.run.written / MiB).toFixed(0)} MiB`]);
rows.push(["peak memory, all processes", (c) => `${(c.run.peakKiB / 1024).toFixed(0)} MiB`]);
rows.push(["failures", (c) => (c.report.failures.length === 0 ? "none" : c.report.failures.join("; "))]);

const table = [["", ...columns.map((c) => c.name)], ...rows.map(([label, cell]) => [label, ...columns.map(cell)])];
const widths = table[0].map((_, index) => Math.max(...table.map((line) => line[index].length)));
for (const line of table) console.log(line.map((cell, index) => (index === 0 ? cell.padEnd(widths[0]) : cell.padStart(widths[index]))).join("  "));
console.log("");
for (const c of columns.filter((column) => column.ledger === MONTH_LEDGER)) {
  const label = c.earlier ? "the earlier tree" : "this tree";
  console.log(`${MONTH_LEDGER}'s start ÷ the empty one's, ${label}: ${ratio(shownAfter(c) / shownAfter(emptyOf(c)))} (goal ≤ ${MONTH_START_GOAL}×)`);
}
console.log("\npeak memory by process (MiB):");
for (const c of columns) console.log(`  ${c.name}: ${c.run.parts}`);
