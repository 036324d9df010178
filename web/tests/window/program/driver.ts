/**
 * Drives the program's own page in the real window, one road per launch (the road's name is set
 * by the test host before this script runs), and reports the failures through test_report.
 */
import { faultRoad, listingFailuresRoad, lostAnswerRoad } from "./fault-road";
import { askToBeKilled, report, screenshot } from "./host-tools";
import { liveRoad } from "./live-road";
import { localRestartRoad, localRoad } from "./local-road";
import { createKilledRoad, createRecoveredRoad } from "./recovery-road";
import { stashCheckKilledRoad, stashCheckRecoveredRoad } from "./stash-check-road";
import { figures, monthFullStashRoad, monthRoad, monthStartRoad } from "./month-road";
import { outsideTextsRestartRoad, outsideTextsRoad } from "./outside-texts-road";
import { stashBench } from "./stash-bench";
import { stashRestartRoad, stashRoad } from "./stash-road";
import type { Step } from "./step";

const ROADS: Record<string, () => Step[]> = {
  local: localRoad,
  "local-restart": localRestartRoad,
  live: liveRoad,
  faults: faultRoad,
  "lost-answer": lostAnswerRoad,
  "listing-failures": listingFailuresRoad,
  stash: stashRoad,
  "stash-restart": stashRestartRoad,
  "create-recovered": createRecoveredRoad,
  "outside-texts": outsideTextsRoad,
  "outside-texts-restart": outsideTextsRestartRoad,
  "stash-check-recovered": stashCheckRecoveredRoad,
};

/** Roads whose launch ends with the program killed once they have passed, while what they started runs on. */
const KILLED_ROADS: Record<string, () => Step[]> = {
  "create-killed": createKilledRoad,
  "stash-check-killed": stashCheckKilledRoad,
};

/** Benchmarks: roads that also report their figures. */
const BENCHES: Record<string, () => { steps: Step[]; figures: unknown }> = {
  "stash-1000": () => stashBench(1_000),
  "stash-4000": () => stashBench(4_000),
  "stash-10000": () => stashBench(10_000),
  "month-start": () => ({ steps: monthStartRoad(), figures }),
  month: () => ({ steps: monthRoad(), figures }),
  "month-full-stash": () => ({ steps: monthFullStashRoad(), figures }),
};

const road = (globalThis as { orvaneRoad?: string }).orvaneRoad ?? "";

async function drive(steps: Step[] | undefined): Promise<string[]> {
  if (!steps) return [`unknown road ${road}`];
  for (const [name, run] of steps) {
    try {
      await run();
    } catch (error) {
      await screenshot(`${road}-failed`).catch(() => undefined);
      return [`${name}: ${error instanceof Error ? error.message : String(error)}`];
    }
  }
  return [];
}

// Only the program's page is driven; the script is added to every page of the own origin.
if (location.pathname.endsWith("/orvane.html")) {
  window.addEventListener("DOMContentLoaded", () => {
    const bench = BENCHES[road]?.();
    const killed = KILLED_ROADS[road];
    void drive(bench?.steps ?? ROADS[road]?.() ?? killed?.()).then(
      (failures) => (killed && failures.length === 0 ? askToBeKilled() : report(failures, bench?.figures)),
      (error: unknown) => report([`driver crashed: ${String(error)}`], bench?.figures),
    );
  });
}
