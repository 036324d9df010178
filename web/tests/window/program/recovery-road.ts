/**
 * A listing creation cut short by a crash: the program is killed while the create is on the wire
 * (the stand-in holds its answer), then started again on the same data folders and the same
 * stand-in state. The attempt left submitting is shown as uncertain, with no error banner, and its
 * status check confirms the one listing the stand-in received.
 */
import type { Step } from "./step";
import { receivedCount, screenshot } from "./host-tools";
import { fault, priceChecked, signedInWithStash } from "./fault-road";
import {
  ASK,
  awaitLanes,
  chooseAccount,
  LANE_WAIT_MS,
  listingIdShown,
  listingsPanel,
  openPriceResult,
  PRICED_ITEM,
  queueListing,
  queuePanel,
  signIn,
  writesReceived,
} from "./live-road";
import { dialog, enabledButton, press, row, shown, textOf, waitFor } from "./page";

const RECOVERED = "The app stopped before the listing outcome was saved. Check its status before submitting again.";
const CHECK_FAILED = "The status check failed. The original listing outcome remains uncertain; nothing was resubmitted.";

/** Fails when the page shows an error banner anywhere, naming its text. */
export function noErrorBanner(when: string): void {
  const banners = [...document.querySelectorAll('.ov-error[role="alert"]')].map(textOf);
  if (banners.length > 0) throw new Error(`${when}, the page shows the error ${JSON.stringify(banners)}`);
}

/** Ends with the listing's create on the wire: the driver then asks for the program to be killed. */
export function createKilledRoad(): Step[] {
  return [
    signedInWithStash,
    priceChecked,
    [
      "a listing whose create is not answered",
      async () => {
        await fault("create", { slowBody: true });
        await queueListing(await openPriceResult());
        await shown("Submitting listing", queuePanel, LANE_WAIT_MS);
        await waitFor("the create at the stand-in", async () => (await receivedCount("create")) === 1, LANE_WAIT_MS);
        await screenshot("program-create-in-flight", queuePanel());
      },
    ],
  ];
}

export function createRecoveredRoad(): Step[] {
  return [
    [
      "the start after the kill",
      async () => {
        await signIn();
        await chooseAccount();
        await waitFor(`the row of ${PRICED_ITEM}`, () => row(PRICED_ITEM));
      },
    ],
    [
      "the recovered attempt and its status check",
      async () => {
        const result = await openPriceResult();
        await press("Review listing", () => result);
        const review = await dialog("Review market listing");
        await shown("Outcome uncertain", () => review);
        await shown(RECOVERED, () => review);
        noErrorBanner("with the recovered attempt shown");
        // No form is offered: the scale marks the price the attempt was sent at, not the form's suggestion.
        await shown(`Your asking price: ${ASK} HR`, () => review);
        await screenshot("program-create-recovered");
        // A check whose lookup never reaches the stand-in fails, and says so once: in the attempt it saved.
        await fault("lookup", { reset: "before" });
        await press("Check listing status", () => review);
        await shown(CHECK_FAILED, () => review, LANE_WAIT_MS);
        await enabledButton("Check listing status", () => review);
        const lines = [...review.querySelectorAll(".ov-error")].map(textOf);
        if (lines.length > 0) throw new Error(`beside the saved failure, the dialog shows ${JSON.stringify(lines)}`);
        await screenshot("program-create-check-failed");
        await awaitLanes();
        await press("Check listing status", () => review, LANE_WAIT_MS);
        await shown("Listing created", () => review, LANE_WAIT_MS);
        noErrorBanner("after the status check");
        await writesReceived("create", 1);
        await screenshot("program-create-confirmed");
      },
    ],
    [
      "the confirmed listing in the listings",
      async () => {
        const review = await dialog("Review market listing");
        await press("Close preview", () => review);
        await waitFor("the listing dialog to close", () => !review.isConnected);
        await press("Listings");
        await shown("Listed · saved receipt", listingsPanel);
        if (!listingIdShown()) throw new Error("no listing ID shown");
        noErrorBanner("in the listings");
      },
    ],
  ];
}
