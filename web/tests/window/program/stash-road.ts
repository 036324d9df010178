/**
 * The stash road: a snapshot file of a full shared stash imported into fresh data folders; the
 * selection bar counts what the table shows, before and after "Select visible", also while it
 * sticks to the top of a scrolled page, and the window paints each new count (the page's text alone
 * cannot show a bar the window failed to repaint). After a restart on the same data folders, the
 * stash's ledger read at the start, the bar scrolled to the top by the mouse wheel paints the counts
 * it reads.
 */
import { paintedDigest } from "./host-tools";
import { chooseFile, enabledButton, press, shown, waitFor } from "./page";
import { barAtTop, barReads, countsArea, countsRepainted, paintedCounts, restartedBarPaints, wheelUntil } from "./selection-bar";
import { fullStashFile, STASH_REALM } from "./stash-file";
import type { Step } from "./step";

const STASH_ITEMS = 1_000;
/** Reading, reconciling and saving a thousand items on a loaded machine. */
const IMPORT_WAIT_MS = 120_000;
const ALL_COUNTS = `${STASH_ITEMS} of ${STASH_ITEMS} items | 0 selected`;
/** A search that many rows of the stash file hold, so the page stays long enough for the bar to stick. */
const RUNE_SEARCH = "Rune";

export function stashRoad(): Step[] {
  let painted = "";
  return [
    [
      "a full stash imported",
      async () => {
        await enabledButton("Load sample stash");
        const input = await waitFor("the file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
        const empty = (await paintedCounts("program-stash-empty")).digest;
        chooseFile(input, "full-stash.json", fullStashFile(STASH_ITEMS));
        await shown(`${STASH_REALM.account} · Season 14`, undefined, IMPORT_WAIT_MS);
        await enabledButton("Import snapshot", undefined, IMPORT_WAIT_MS);
        await barReads(ALL_COUNTS, false);
        painted = (await countsRepainted("program-stash-imported", empty)).digest;
      },
    ],
    [
      "the selection bar over the rows",
      async () => {
        await press("Select visible");
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        painted = (await countsRepainted("program-stash-selected-in-place", painted)).digest;
        // Scrolled down the table, the bar sticks to the top and still counts every row.
        window.scrollTo(0, document.documentElement.scrollHeight / 2);
        await waitFor("the bar stuck to the top", barAtTop);
        await barReads(`${STASH_ITEMS} of ${STASH_ITEMS} items | ${STASH_ITEMS} selected`, true);
        const stuck = await paintedDigest("program-stash-selected", countsArea);
        if (stuck !== painted) throw new Error("stuck to the top, the selection bar paints other counts than it did in place");
      },
    ],
  ];
}

export function stashRestartRoad(): Step[] {
  return [
    [
      "the selection bar after a restart",
      async () => {
        await barReads(ALL_COUNTS, false);
        // The page opens at its top, the bar below the window; the wheel scrolls it up as a person does.
        await wheelUntil("to the top of the window", barAtTop);
        await barReads(ALL_COUNTS, false);
        await restartedBarPaints("program-stash-restart", ALL_COUNTS, RUNE_SEARCH);
      },
    ],
  ];
}
