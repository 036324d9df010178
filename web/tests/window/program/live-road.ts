/**
 * The live road against the stand-in of Zarn's services: sign-in, the account, the stash and a
 * price check against the stand-in's listings.
 */
import type { Step } from "./driver";
import { received, screenshot, standin } from "./host-tools";
import { choose, enabledButton, named, pause, press, row, shown, waitFor } from "./page";

/** Long enough for a lane's 30-second cooldown to end and the next request to be answered. */
export const LANE_WAIT_MS = 75_000;
export const PRICED_ITEM = "Harlequin Crest";
const STASH_ITEMS = ["Grim Band", PRICED_ITEM, "Ist Rune"];

export const connectionPanel = () => document.querySelector<HTMLElement>(".ov-connection");

/**
 * Each lane waits 30 seconds after its last request, and the page refuses a manual step until then
 * ("Please wait before trying again"), as it should; so before such a step the driver waits, as a
 * user would.
 */
export const awaitLanes = () => pause(31_000);

/** Signs in through the broker; the stand-in completes the sign-in the browser would. */
export async function signIn(): Promise<void> {
  await press("Sign in to Zarn", connectionPanel);
  await shown("Complete sign-in in the browser, then return here and press Finish sign-in.", connectionPanel);
  await standin("POST", "/sign-in", { action: "complete" });
  await press("Finish sign-in", connectionPanel);
  await shown("Signed in as Brannoc", connectionPanel);
}

/** Chooses the account with the stored preference's mode and realm; the page turns live. */
export async function chooseAccount(): Promise<void> {
  const account = await waitFor("the account select", () => named<HTMLSelectElement>("select", "Game account").at(0));
  const names = [...account.options].map((option) => option.value);
  if (names.join(",") !== ",BrannocMain,BrannocAlt") throw new Error(`account options ${names.join(",")}`);
  choose(account, "BrannocMain");
  await shown("● Manual market actions");
  await shown(/BrannocMain · Season \d+ · Softcore · Ladder/);
}

export async function refreshStash(): Promise<void> {
  await press("Refresh shared stash", connectionPanel, LANE_WAIT_MS);
  for (const name of STASH_ITEMS) await waitFor(`the row of ${name}`, () => row(name));
  // Only the shared stash is read: the personal stash's ring stays out.
  if (row("Stone of Jordan")) throw new Error("an item of the personal stash is shown");
  await shown(/Refresh available in \d+ seconds\./, connectionPanel);
}

export function liveRoad(): Step[] {
  return [
    [
      "sign-in",
      async () => {
        await shown("This session: 0 sign-in requests · 0 stash requests · 0 market requests · 0 listing writes", connectionPanel);
        await signIn();
      },
    ],
    ["the account", chooseAccount],
    [
      "the stash refresh",
      async () => {
        await refreshStash();
        await shown(/This session: \d+ sign-in requests · 1 stash requests · 0 market requests · 0 listing writes/, connectionPanel);
      },
    ],
    [
      "a price check against the stand-in's listings",
      async () => {
        await press(`Price check ${PRICED_ITEM}`);
        await enabledButton(`View saved price check for ${PRICED_ITEM}`);
        // A market estimate from the stand-in's asks, which needs review while it is current.
        await shown(/Active asking prices.*Needs review/, () => row(PRICED_ITEM) ?? null);
        const searches = (await received()).filter((entry) => entry.route === "search");
        if (searches.length !== 1) throw new Error(`${searches.length} market searches`);
        await screenshot("program-live-priced", row(PRICED_ITEM) ?? null);
      },
    ],
  ];
}
