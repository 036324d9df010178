/**
 * Faults from the stand-in on the live road: a 429 with Retry-After on the market search and a 401
 * on the stash read. Each shows the page's own text, and nothing refused is sent again.
 */
import type { Step } from "./driver";
import { received, standin } from "./host-tools";
import { awaitLanes, chooseAccount, connectionPanel, LANE_WAIT_MS, PRICED_ITEM, refreshStash, signIn } from "./live-road";
import { press, row, shown, textOf, waitFor } from "./page";

const COOLDOWN_TEXT =
  "This check was blocked by a market cooldown. It does not mean no listings were found. Retry manually when the countdown ends.";
const fault = (route: string, fields: Record<string, unknown>) => standin("POST", "/fault", { route, ...fields });
const sent = async (route: string) => (await received()).filter((entry) => entry.route === route).length;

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
        if ((await sent("search")) !== 1) throw new Error("the refused search was sent again");
        // The cooldown lasts at least 30 seconds whatever the service asked; then the user checks again.
        await press(`Price check ${PRICED_ITEM}`, () => document, LANE_WAIT_MS);
        await waitFor("the saved check", () => row(PRICED_ITEM)?.querySelector(`[aria-label="View saved price check for ${PRICED_ITEM}"]`));
        if ((await sent("search")) !== 2) throw new Error("not one search for the second check");
      },
    ],
    [
      "a 401 on the stash read",
      async () => {
        await fault("stash", { status: 401 });
        await awaitLanes();
        await press("Refresh shared stash", connectionPanel);
        await shown("Your session expired. Sign in again to refresh.", connectionPanel);
        await shown("Sign in to Zarn", connectionPanel);
        // Signing out keeps the ledger: the page is local again, and the next sign-in finds the stash.
        await signIn();
        await chooseAccount();
        await waitFor(`the row of ${PRICED_ITEM}`, () => row(PRICED_ITEM));
      },
    ],
  ];
}
