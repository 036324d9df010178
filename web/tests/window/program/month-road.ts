/**
 * The month benchmark's roads: the steps a user takes on a workspace whose ledger the benchmark
 * seeded, each timed from the user's action to what the page shows and counted in whole-ledger
 * loads and saves (the test host counts the store's commands). The figures go out with the report.
 */
import { invoke } from "../../../src/host/host";
import { screenshot } from "./host-tools";
import { dialog, metric, named, press, row, textOf, tick, type, waitFor } from "./page";
import type { Step } from "./step";

/** How often a timed wait looks again: finer than the roads' waits, so it measures the page. */
const TIMED_POLL_MS = 5;
/** The start is over once the store has been quiet this long. */
const START_QUIET_MS = 1_500;
/** A whole check of a full stash may take minutes today. */
const FULL_CHECK_WAIT_MS = 600_000;
const STEP_WAIT_MS = 120_000;
const PRICED_ITEMS = 4;
const THRESHOLD_TEXT = "0.2";
const READY = "Ready when you are";

interface StoreCalls {
  loads: number;
  saves: number;
  savedBytes: number;
  /** When the host's last answer to a load or save went out, in ms since the epoch. */
  lastAnswerAt: number;
  /** Time the host spent on loads and saves, from their arguments read to their answers. */
  hostMs: number;
  /** Processor time of the program and its web processes so far: steadier than the wall clock on a busy machine. */
  cpuMs: number;
}

export interface Figure {
  step: string;
  ms: number;
  /** When the host answered the step's last load or save; the rest is the page's own work. */
  lastAnswerMs: number;
  hostMs: number;
  cpuMs: number;
  loads: number;
  saves: number;
  savedBytes: number;
}

/** What the month roads measured, in the order of the steps; `shownAt` is the workspace's time on the epoch clock. */
export const figures: { shownAt?: number; steps: Figure[] } = { steps: [] };

const storeCalls = () => invoke<StoreCalls>("test_store_calls");
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function timedWait(what: string, done: () => boolean, timeoutMs = STEP_WAIT_MS): Promise<void> {
  const end = performance.now() + timeoutMs;
  while (!done()) {
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await pause(TIMED_POLL_MS);
  }
}

/** Times act from its call until done answers true, with the store's calls in between. */
async function measure(step: string, act: () => void | Promise<void>, done: () => boolean, timeoutMs?: number): Promise<void> {
  const before = await storeCalls();
  const startedAt = Date.now();
  const started = performance.now();
  await act();
  await timedWait(step, done, timeoutMs);
  const ms = performance.now() - started;
  const after = await storeCalls();
  const lastAnswerMs = after.lastAnswerAt > before.lastAnswerAt ? after.lastAnswerAt - startedAt : 0;
  figures.steps.push({
    step,
    ms,
    lastAnswerMs,
    hostMs: after.hostMs - before.hostMs,
    cpuMs: after.cpuMs - before.cpuMs,
    loads: after.loads - before.loads,
    saves: after.saves - before.saves,
    savedBytes: after.savedBytes - before.savedBytes,
  });
}

const ready = () => (document.querySelector(".ov-toolbar .ov-muted")?.textContent ?? "") === READY;
const rowsOf = () => [...document.querySelectorAll<HTMLTableRowElement>("tbody tr")];
const rowName = (tr: HTMLTableRowElement) => tr.querySelector(".ov-item strong")?.textContent ?? "";
const sampleEstimate = (tr: HTMLTableRowElement | undefined) => tr !== undefined && textOf(tr).includes("Sample estimate");

/** Waits until the store has made no call for a while; answers the calls made until then. */
async function settledStart(): Promise<StoreCalls> {
  let last = await storeCalls();
  let quietSince = performance.now();
  while (performance.now() - quietSince < START_QUIET_MS) {
    await pause(100);
    const now = await storeCalls();
    if (now.loads !== last.loads || now.saves !== last.saves) quietSince = performance.now();
    last = now;
  }
  return last;
}

const startStep: Step = [
  "the workspace shown",
  async () => {
    await timedWait("the source status", () => document.querySelector(".ov-source-status") !== null);
    figures.shownAt = Date.now();
    const calls = await settledStart();
    figures.steps.push({
      step: "start",
      ms: Number.NaN,
      lastAnswerMs: Number.NaN,
      hostMs: calls.hostMs,
      cpuMs: calls.cpuMs,
      loads: calls.loads,
      saves: calls.saves,
      savedBytes: calls.savedBytes,
    });
    await waitFor("the page ready", ready);
    await screenshot("month-start");
  },
];

/** The empty ledger: the start alone, since there is nothing to price. */
export function monthStartRoad(): Step[] {
  return [startStep];
}

/** A seeded ledger: the start, a price check of four items, a threshold change and a saved result opened. */
export function monthRoad(): Step[] {
  let priced: string[] = [];
  return [
    startStep,
    [
      `a price check of ${PRICED_ITEMS} selected items`,
      async () => {
        priced = rowsOf()
          .filter((tr) => tr.querySelector<HTMLInputElement>("input[type=checkbox]:not([aria-disabled=true])"))
          .slice(0, PRICED_ITEMS)
          .map(rowName);
        for (const name of priced) tick(row(name)!.querySelector<HTMLInputElement>("input[type=checkbox]")!, true);
        await waitFor(`${PRICED_ITEMS} selected`, () => textOf(document.body).includes(`${PRICED_ITEMS} selected`));
        await measure(
          "price check",
          () => press("Price check selected"),
          () => ready() && priced.every((name) => sampleEstimate(row(name))),
        );
        await screenshot("month-priced", document.querySelector("table"));
      },
    ],
    [
      "a threshold change",
      async () => {
        const input = document.querySelector<HTMLInputElement>("#ov-threshold")!;
        await measure(
          "threshold change",
          () => {
            type(input, THRESHOLD_TEXT);
            return press("Apply");
          },
          () => ready() && textOf(document.body).includes(`Current threshold: ${THRESHOLD_TEXT} HR`),
        );
      },
    ],
    [
      "a saved price result opened",
      async () => {
        // A row's market evidence where the ledger has some, else one of the checks just made.
        const saved = rowsOf().filter((tr) => named("button", /^View saved price check for /, tr).length > 0);
        const target = saved.find((tr) => !priced.includes(rowName(tr)) && !sampleEstimate(tr)) ?? saved[0]!;
        const name = rowName(target);
        await measure(
          "saved result opened",
          () => named<HTMLButtonElement>("button", `View saved price check for ${name}`, target)[0]!.click(),
          () => document.querySelector('[role="dialog"]') !== null && textOf(document.querySelector('[role="dialog"]')!).includes(`Price check: ${name}`),
        );
        await dialog(`Price check: ${name}`);
        await screenshot("month-result");
      },
    ],
  ];
}

/**
 * A full stash: every item selected and priced, until the workspace counts a price check of each
 * (the table renders only the rows near the viewport).
 */
export function monthFullStashRoad(): Step[] {
  return [
    startStep,
    [
      "a price check of the whole stash",
      async () => {
        const count = metric("Tracked items");
        await press("Select visible");
        await waitFor(`${count} selected`, () => textOf(document.body).includes(`${count} selected`));
        await measure(
          "whole-stash check",
          () => press("Price check selected"),
          () => ready() && metric("Price checks") === count,
          FULL_CHECK_WAIT_MS,
        );
        await screenshot("month-priced", document.querySelector("table"));
      },
    ],
  ];
}
