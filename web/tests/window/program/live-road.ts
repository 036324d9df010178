/**
 * The live road against the stand-in of Zarn's services: sign-in, the account, the stash, a price
 * check against the stand-in's listings, the saved result, a listing queued, created, seen in the
 * listings and withdrawn again. The lanes' 30-second cooldowns pace the listing steps.
 */
import type { Step } from "./driver";
import { duplicates, received, screenshot, standin } from "./host-tools";
import { choose, dialog, enabledButton, named, pause, press, row, shown, textOf, waitFor } from "./page";

/** Long enough for a lane's 30-second cooldown to end and the next request to be answered. */
export const LANE_WAIT_MS = 75_000;
export const PRICED_ITEM = "Harlequin Crest";
const STASH_ITEMS = ["Grim Band", PRICED_ITEM, "Ist Rune"];

const panel = () => document.querySelector<HTMLElement>(".ov-connection");
const connection = () => panel() ?? document.body;
export const queuePanel = () => document.querySelector<HTMLElement>(".ov-listing-queue");

/**
 * Each lane waits 30 seconds after its last request, and the page refuses a manual step until then
 * ("Please wait before trying again"), as it should; so before such a step the driver waits, as a
 * user would.
 */
export const awaitLanes = () => pause(31_000);

export const creates = async () => (await received()).filter((entry) => entry.route === "create");
export const removals = async () => (await received()).filter((entry) => entry.route === "remove");

export async function noDuplicateWrites(): Promise<void> {
  const repeated = await duplicates();
  if (repeated.length > 0) throw new Error(`repeated listing writes on the stand-in: ${JSON.stringify(repeated)}`);
}

/** Signs in through the broker; the stand-in completes the sign-in the browser would. */
export async function signIn(): Promise<void> {
  await press("Sign in to Zarn", connection);
  await shown("Complete sign-in in the browser, then return here and press Finish sign-in.", panel);
  await standin("POST", "/sign-in", { action: "complete" });
  await press("Finish sign-in", connection);
  await shown("Signed in as Brannoc", panel);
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
  await press("Refresh shared stash", connection, LANE_WAIT_MS);
  for (const name of STASH_ITEMS) await waitFor(`the row of ${name}`, () => row(name));
  await shown(/Refresh available in \d+ seconds\./, panel);
}

/** The saved check of the priced item, opened from its row. */
export async function openPriceResult(): Promise<HTMLElement> {
  await press(`View saved price check for ${PRICED_ITEM}`);
  const result = await dialog(`Price check: ${PRICED_ITEM}`);
  await shown("Saved result · This evidence stays on your computer. Opening it makes no market request.", () => result);
  return result;
}

/** From the open price result to a queued listing at the suggested ask. */
export async function queueListing(result: HTMLElement): Promise<void> {
  await press("Review listing", () => result);
  const review = await dialog("Review market listing");
  await shown(/Suggested ask: [\d.]+ \w+/, () => review);
  await press("Queue listing", () => review);
  await waitFor("the listing dialog to close", () => !review.isConnected || !textOf(review).includes("Review market listing"));
}

export function liveRoad(): Step[] {
  return [
    [
      "sign-in",
      async () => {
        await shown("This session: 0 sign-in requests · 0 stash requests · 0 market requests · 0 listing writes", panel);
        await signIn();
      },
    ],
    ["the account", chooseAccount],
    [
      "the stash refresh",
      async () => {
        await refreshStash();
        await shown(/This session: \d+ sign-in requests · 1 stash requests · 0 market requests · 0 listing writes/, panel);
      },
    ],
    [
      "a price check against the stand-in's listings",
      async () => {
        await press(`Price check ${PRICED_ITEM}`);
        await enabledButton(`View saved price check for ${PRICED_ITEM}`);
        const searches = (await received()).filter((entry) => entry.route === "search");
        if (searches.length !== 1) throw new Error(`${searches.length} market searches`);
      },
    ],
    [
      "the price result",
      async () => {
        const result = await openPriceResult();
        await screenshot("program-price-result");
        await queueListing(result);
      },
    ],
    [
      "the listing created",
      async () => {
        await shown("Listing created", queuePanel, LANE_WAIT_MS);
        const made = await creates();
        if (made.length !== 1) throw new Error(`${made.length} listing creations reached the stand-in`);
        await screenshot("program-listing-created");
      },
    ],
    [
      "its status",
      async () => {
        await press("Listings");
        const listings = () => document.querySelector<HTMLElement>(".ov-listings-panel");
        await shown("Your listings", listings);
        await shown("Listed · saved receipt", listings);
        await shown(/Listing ID: [0-9a-f]{24}/, listings);
      },
    ],
    [
      "the withdrawal",
      async () => {
        await awaitLanes();
        await press("Delete listing", () => document.querySelector(".ov-listings-panel"));
        const confirm = await dialog("Delete this listing?");
        await press("Delete listing", () => confirm);
        await shown("Withdrawn", () => document.querySelector(".ov-listings-panel"), LANE_WAIT_MS);
        const removed = await removals();
        if (removed.length !== 1) throw new Error(`${removed.length} removals reached the stand-in`);
        await noDuplicateWrites();
        await screenshot("program-withdrawn");
      },
    ],
  ];
}
