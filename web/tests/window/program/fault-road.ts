/**
 * Faults from the stand-in on the live road: a 429 with Retry-After on the market search, a reset
 * after a listing creation arrived, a 401 on the stash read and, on a road of its own, a removal
 * whose answer never comes. None may write a listing twice or lose a receipt, and each shows the
 * page's own text.
 */
import type { Step } from "./step";
import { receivedCount, screenshot, standin } from "./host-tools";
import {
  awaitLanes,
  CHECK_WAIT_MS,
  chooseAccount,
  connectionPanel,
  deleteListing,
  LANE_WAIT_MS,
  listingIdShown,
  listingsPanel,
  openPriceResult,
  PRICED_ITEM,
  queueListing,
  queuePanel,
  refreshStash,
  removedShownListing,
  signIn,
  writesReceived,
} from "./live-road";
import { enabledButton, press, row, shown, textOf, waitFor } from "./page";

/** Longer than the page's 30-second request time-out, which ends a lost answer. */
const LOST_ANSWER_MS = 60_000;
const COOLDOWN_TEXT = "This check was blocked by a market cooldown. It does not mean no listings were found. Retry manually when the countdown ends.";
const CREATE_UNCERTAIN_HELP =
  "The request may have created a listing. Check its status or inspect Zarn Trade before taking further action. Nothing will be submitted again automatically.";
const CREATE_LOST = "The listing response was lost. It may have been created; check its status before submitting again.";
const REMOVAL_PENDING_HELP = "The removal outcome is unverified. Check status manually before taking another action.";
const REMOVAL_LOST = "The removal response was lost. Check status before trying again.";
const REQUEST_FAILED = "The request failed or timed out. Your saved inventory is unchanged. Try again manually.";

export const fault = (route: string, fields: Record<string, unknown>) => standin("POST", "/fault", { route, ...fields });

export const signedInWithStash: Step = [
  "signed in with the stash read",
  async () => {
    await signIn();
    await chooseAccount();
    await refreshStash();
  },
];

/** The crest priced against the stand-in's listings, so that it can be listed. */
export const priceChecked: Step = [
  "a price check",
  async () => {
    await press(`Price check ${PRICED_ITEM}`);
    await enabledButton(`View saved price check for ${PRICED_ITEM}`, () => document, CHECK_WAIT_MS);
  },
];

/** The listing the receipts must keep, by the ID the listings tab showed. */
let listingId: string | undefined;

async function listingShown(state: string): Promise<string> {
  await press("Listings");
  await shown(state, listingsPanel);
  const id = listingIdShown();
  if (!id) throw new Error("no listing ID shown");
  return id;
}

export function faultRoad(): Step[] {
  return [
    signedInWithStash,
    [
      "a 429 with Retry-After on the market search",
      async () => {
        await fault("search", { status: 429, retryAfter: "2" });
        await press(`Price check ${PRICED_ITEM}`);
        await waitFor("the cooldown state", () => textOf(row(PRICED_ITEM) ?? document.body).includes("Wait before retry"), CHECK_WAIT_MS);
        await shown(COOLDOWN_TEXT, () => row(PRICED_ITEM) ?? null);
        await shown(/Market checks available in \d+ seconds\./);
        if ((await receivedCount("search")) !== 1) throw new Error("the refused search was sent again");
        // The cooldown lasts at least 30 seconds whatever the service asked; then the user checks again.
        await press(`Price check ${PRICED_ITEM}`, () => document, LANE_WAIT_MS);
        await enabledButton(`View saved price check for ${PRICED_ITEM}`, () => document, CHECK_WAIT_MS);
        if ((await receivedCount("search")) !== 2) throw new Error("not one search for the second check");
      },
    ],
    [
      "a reset after the creation arrived",
      async () => {
        await fault("create", { reset: "after" });
        await queueListing(await openPriceResult());
        await shown("Outcome uncertain", queuePanel, LOST_ANSWER_MS);
        await shown(CREATE_LOST, queuePanel);
        await shown(CREATE_UNCERTAIN_HELP, queuePanel);
        await screenshot("program-listing-uncertain", queuePanel());
        await writesReceived("create", 1);
        await awaitLanes();
        await press("Check listing status", queuePanel);
        await shown("Listing created", queuePanel, LANE_WAIT_MS);
        await writesReceived("create", 1);
        listingId = await listingShown("Listed · saved receipt");
      },
    ],
    [
      "a 401 on the stash read",
      async () => {
        await fault("stash", { status: 401 });
        await press("Inventory");
        await awaitLanes();
        await press("Refresh shared stash", connectionPanel);
        await shown("Your session expired. Sign in again to refresh.", connectionPanel);
        await shown("Sign in to Zarn", connectionPanel);
      },
    ],
    [
      "the ledger and the receipt after signing in again",
      async () => {
        await signIn();
        await chooseAccount();
        await waitFor(`the row of ${PRICED_ITEM}`, () => row(PRICED_ITEM));
        const shownId = await listingShown("Listed · saved receipt");
        if (shownId !== listingId) throw new Error(`listing ${shownId} shown, ${listingId} created`);
        await writesReceived("create", 1);
        await screenshot("program-faults-end", listingsPanel());
      },
    ],
  ];
}

export function lostAnswerRoad(): Step[] {
  return [
    signedInWithStash,
    [
      "a listing created",
      async () => {
        await press(`Price check ${PRICED_ITEM}`);
        await enabledButton(`View saved price check for ${PRICED_ITEM}`, () => document, CHECK_WAIT_MS);
        await queueListing(await openPriceResult());
        await shown("Listing created", queuePanel, LANE_WAIT_MS);
        listingId = await listingShown("Listed · saved receipt");
      },
    ],
    [
      "a removal whose answer is lost",
      async () => {
        await fault("remove", { slowBody: true });
        await awaitLanes();
        await deleteListing();
        await shown("Outcome uncertain", listingsPanel, LOST_ANSWER_MS);
        await shown(REMOVAL_LOST, listingsPanel);
        // The lost answer's own text says what to do; the panel's help would say it again beside it.
        if (textOf(listingsPanel()!).includes(REMOVAL_PENDING_HELP)) throw new Error("the uncertain removal shows two texts");
        await screenshot("program-removal-uncertain", listingsPanel());
        await writesReceived("remove", 1);
        await awaitLanes();
        await press("Check listing status", listingsPanel);
        await shown("Withdrawn", listingsPanel, LANE_WAIT_MS);
        if (listingIdShown() !== listingId) throw new Error(`listing ${listingIdShown()} shown, ${listingId} created`);
        await writesReceived("remove", 1);
        await writesReceived("create", 1);
        await removedShownListing();
      },
    ],
  ];
}

/** A queued listing that fails in a read before its create: the card says so with the page's own text. */
async function failedBeforeCreate(picture: string): Promise<void> {
  await queueListing(await openPriceResult());
  const card = () => queuePanel()?.querySelector("article") ?? null;
  await shown("Listing rejected", card, LANE_WAIT_MS);
  await shown(REQUEST_FAILED, card);
  const text = textOf(card()!);
  for (const raw of ["Manual request failed", "Response too large", "requestFailed"]) {
    if (text.includes(raw)) throw new Error(`the queue card shows "${raw}": ${text}`);
  }
  await screenshot(picture, queuePanel());
  await writesReceived("create", 0);
  await press("Dismiss", queuePanel);
  await waitFor("the queue to empty", () => !queuePanel());
}

export function listingFailuresRoad(): Step[] {
  return [
    signedInWithStash,
    priceChecked,
    [
      "a queued listing whose lookup is reset after the service answered",
      async () => {
        await fault("lookup", { reset: "after" });
        await failedBeforeCreate("program-listing-lookup-reset");
      },
    ],
    [
      "a queued listing whose stash answer is over the size limit",
      async () => {
        await fault("stash", { oversize: true });
        await failedBeforeCreate("program-listing-stash-oversize");
      },
    ],
  ];
}
