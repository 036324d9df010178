// Prints the month benchmark's figures as one table, a column per ledger.
// Usage: node month_table.mjs WORK_FOLDER LEDGER_FOLDER LEDGER...
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

const [work, ledgers, ...names] = process.argv.slice(2);
const MiB = 1024 * 1024;

const runs = new Map();
for (const line of readFileSync(join(work, "memory"), "utf8").trim().split("\n")) {
  const [name, started, written, total, ...parts] = line.split(" ");
  runs.set(name, { started: Number(started), written: Number(written), peakKiB: Number(total), parts: parts.join(" ") });
}

const columns = names.map((name) => {
  const report = JSON.parse(readFileSync(join(work, `report.${name}`), "utf8"));
  const run = runs.get(name);
  const file = join(ledgers, `${name}.json`);
  return { name, report, run, size: existsSync(file) ? statSync(file).size : 0 };
});

const seconds = (ms) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(2)} s` : "—");
const step = (column, name) => column.report.figures?.steps.find((figure) => figure.step === name);
const calls = (figure) => (figure ? `${figure.loads} / ${figure.saves}` : "—");

const rows = [
  ["ledger size", (c) => (c.size > 0 ? `${(c.size / MiB).toFixed(2)} MiB` : "—")],
  ["start to workspace shown", (c) => (c.report.figures?.shownAt ? seconds(c.report.figures.shownAt - c.run.started) : "—")],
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
console.log("\npeak memory by process (MiB):");
for (const c of columns) console.log(`  ${c.name}: ${c.run.parts}`);
