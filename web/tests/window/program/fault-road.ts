/**
 * Faults from the stand-in on the live road: a 429 with Retry-After on the market search, a reset
 * after a listing creation arrived, a withdrawal whose answer never comes, and a 401 on the stash
 * read. None may write a listing twice or lose a receipt, and each shows the page's own text.
 */
import type { Step } from "./driver";
import { received, screenshot, standin } from "./host-tools";
import {
  awaitLanes,
  chooseAccount,
  creates,
  LANE_WAIT_MS,
  noDuplicateWrites,
  openPriceResult,
  PRICED_ITEM,
  queuePanel,
  queueListing,
  refreshStash,
  removals,
  signIn,
} from "./live-road";
import { dialog, press, row, shown, textOf, waitFor } from "./page";

/** A request's answer never completes: longer than the page's 30-second request time-out. */
const LOST_ANSWER_MS = 45_000;
const COOLDOWN_TEXT =
  "This check was blocked by a market cooldown. It does not mean no listings were found. Retry manually when the countdown ends.";
const listingsPanel = () => document.querySelector<HTMLElement>(".ov-listings-panel");
const connection = () => document.querySelector<HTMLElement>(".ov-connection");
const listingIdShown = () => /Listing ID: ([0-9a-f]{24})/.exec(textOf(listingsPanel() ?? document.body))?.[1];
let listingId: string | undefined;
const fault = (route: string, fields: Record<string, unknown>) => standin("POST", "/fault", { route, ...fields });

export function faultRoad(): Step[] {
  return [
    [
      "signed in with the stash read",
      async () => {
        await signIn();
        await chooseAccount();
        await refreshStash();
      },
    ],
    [
      "a 429 with Retry-After on the market search",
      async () => {
        await fault("search", { status: 429, retryAfter: "2" });
        await press(`Price check ${PRICED_ITEM}`);
        await waitFor("the cooldown state", () => textOf(row(PRICED_ITEM) ?? document.body).includes("Wait before retry"));
        await shown(COOLDOWN_TEXT, () => row(PRICED_ITEM) ?? null);
        await shown(/Market checks available in \d+ seconds\./);
        const searches = (await received()).filter((entry) => entry.route === "search");
        if (searches.length !== 1) throw new Error(`${searches.length} searches: the refused one was sent again`);
        // The cooldown lasts at least 30 seconds whatever the service asked; then the user checks again.
        await press(`Price check ${PRICED_ITEM}`, () => document, LANE_WAIT_MS);
        await waitFor("the saved check", () => row(PRICED_ITEM)?.querySelector(`[aria-label="View saved price check for ${PRICED_ITEM}"]`));
      },
    ],
    [
      "a reset after the creation arrived",
      async () => {
        await fault("create", { reset: "after" });
        await queueListing(await openPriceResult());
        const queue = () => queuePanel();
        await shown("Outcome uncertain", queue, LANE_WAIT_MS);
        await shown(
          "The request may have created a listing. Check its status or inspect Zarn Trade before taking further action. Nothing will be submitted again automatically.",
          queue,
        );
        await screenshot("program-listing-uncertain");
        await awaitLanes();
        await press("Check listing status", queue);
        await shown("Listing created", queue, LANE_WAIT_MS);
        const made = await creates();
        if (made.length !== 1) throw new Error(`${made.length} listing creations reached the stand-in`);
        await noDuplicateWrites();
      },
    ],
    [
      "a withdrawal whose answer is lost",
      async () => {
        await press("Listings");
        await shown("Listed · saved receipt", listingsPanel);
        listingId = listingIdShown();
        await fault("remove", { slowBody: true });
        await awaitLanes();
        await press("Delete listing", listingsPanel);
        const confirm = await dialog("Delete this listing?");
        await press("Delete listing", () => confirm);
        await shown("Outcome uncertain", listingsPanel, LOST_ANSWER_MS);
        await shown("The removal outcome is unverified. Check status manually before taking another action.", listingsPanel);
        await awaitLanes();
        await press("Check listing status", listingsPanel);
        await shown("Withdrawn", listingsPanel, LANE_WAIT_MS);
        const removed = await removals();
        if (removed.length !== 1) throw new Error(`${removed.length} removals reached the stand-in`);
        await noDuplicateWrites();
      },
    ],
    [
      "a 401 on the stash read",
      async () => {
        await fault("stash", { status: 401 });
        await press("Inventory");
        await awaitLanes();
        await press("Refresh shared stash", connection);
        await shown("Your session expired. Sign in again to refresh.", connection);
        await shown("Sign in to Zarn", connection);
      },
    ],
    [
      "the receipts after signing in again",
      async () => {
        await signIn();
        await chooseAccount();
        await press("Listings");
        await shown("Withdrawn", listingsPanel);
        if (listingIdShown() !== listingId) throw new Error(`listing ${listingIdShown()} shown, ${listingId} created`);
        await noDuplicateWrites();
        await screenshot("program-faults-end");
      },
    ],
  ];
}
