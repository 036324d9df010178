/**
 * The live road against the stand-in of Zarn's services: sign-in, the account, the stash, a price
 * check against the stand-in's listings, the saved result, a listing queued, created, seen in the
 * listings and withdrawn again. The lanes' 30-second cooldowns pace the listing steps.
 */
import type { Step } from "./step";
import { click, duplicates, received, receivedCount, screenshot, standin } from "./host-tools";
import { choose, dialog, enabledButton, named, pause, press, row, shown, textOf, type, waitFor } from "./page";

/** Long enough for a lane's 30-second cooldown to end and the next request to be answered. */
export const LANE_WAIT_MS = 75_000;
/**
 * Long enough for a price check's outcome on a busy machine: the page's 30-second request time-out
 * and the three ledger writes around the search (the job queued, claimed and settled), each synced
 * to disk, which takes seconds apiece while other builds keep the disk busy.
 */
export const CHECK_WAIT_MS = 60_000;
export const PRICED_ITEM = "Harlequin Crest";
/** Where in the window the person leaves the priced item's row while a refresh waits. */
const ROW_IN_VIEW_PX = 200;
/** Moves of a control up to this are rounding, not layout. */
const STILL_PX = 1;
/** Long enough for the page's tick and the frames after it. */
const SETTLE_MS = 1_500;
/** Where in the window the person leaves the tab bar before switching tabs: near the window's top. */
const TAB_BAR_AT_PX = 129;
const STASH_ITEMS = ["Grim Band", PRICED_ITEM, "Ist Rune"];
/** The user asks more than the ask the stand-in's listings suggest for the crest (1.75 HR). */
export const ASK = "2";

export const connectionPanel = () => document.querySelector<HTMLElement>(".ov-connection");
export const listingsPanel = () => document.querySelector<HTMLElement>(".ov-listings-panel");
export const queuePanel = () => document.querySelector<HTMLElement>(".ov-listing-queue");
const currencyPanel = () => document.querySelector<HTMLElement>(".ov-balances");

/** The Currency panel's lines as a player reads them: a balance's name, then its count. */
const balancesShown = () => [...(currencyPanel()?.querySelectorAll(":scope > div > div") ?? [])].map((line) => [...line.children].map(textOf).join(" "));

/**
 * Each lane waits 30 seconds after its last request, and the page refuses a manual step until then
 * ("Please wait before trying again"), as it should; so before such a step the driver waits, as a
 * user would.
 */
export const awaitLanes = () => pause(31_000);

export async function writesReceived(route: "create" | "remove", count: number): Promise<void> {
  const seen = await receivedCount(route);
  if (seen !== count) throw new Error(`${seen} ${route} requests reached the stand-in, not ${count}`);
  const repeated = await duplicates();
  if (repeated.length > 0) throw new Error(`repeated listing writes on the stand-in: ${JSON.stringify(repeated)}`);
}

const LISTING_ID = "Listing ID: ";

/** The listing ID the listings tab shows. */
export function listingIdShown(): string | undefined {
  const line = [...(listingsPanel()?.querySelectorAll("p") ?? [])].map(textOf).find((text) => text.startsWith(LISTING_ID));
  return line?.slice(LISTING_ID.length);
}

/** The one removal the stand-in received was of the listing the listings tab shows. */
export async function removedShownListing(): Promise<void> {
  const removal = (await received()).find((entry) => entry.route === "remove");
  const id = listingIdShown();
  if (!id || removal?.path !== `/market/listing/${id}`) throw new Error(`removal ${removal?.path} of listing ${id}`);
}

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
  const refresh = await enabledButton("Refresh shared stash", connectionPanel, LANE_WAIT_MS);
  // Pressed as a pointer presses it: the button takes the focus.
  refresh.focus({ preventScroll: true });
  refresh.click();
  for (const name of STASH_ITEMS) await waitFor(`the row of ${name}`, () => row(name));
  // Only the shared stash is read: the personal stash's ring stays out.
  if (row("Stone of Jordan")) throw new Error("an item of the personal stash is shown");
  await shown(/Refresh available in \d+ seconds\./, connectionPanel);
}

/**
 * Watches, at every frame until the returned stop is called, where the connection panel ends in the
 * page (not in the window, which the page's view keeper scrolls): everything below the refresh
 * countdown stands after that end. Stop answers the least and the greatest end seen.
 */
function watchPanelEnd(): () => [number, number] {
  let least = Infinity;
  let greatest = -Infinity;
  let watching = true;
  const look = () => {
    const panel = connectionPanel();
    if (panel) {
      const end = panel.getBoundingClientRect().bottom + window.scrollY;
      least = Math.min(least, end);
      greatest = Math.max(greatest, end);
    }
    if (watching) requestAnimationFrame(look);
  };
  look();
  return () => {
    watching = false;
    return [least, greatest];
  };
}

/** The saved check of the priced item, opened from its row. */
export async function openPriceResult(): Promise<HTMLElement> {
  await press(`View saved price check for ${PRICED_ITEM}`);
  const result = await dialog(`Price check: ${PRICED_ITEM}`);
  await shown("Saved result · This evidence stays on your computer. Opening it makes no market request.", () => result);
  return result;
}

/** The listing dialog, once open, with the typed ask in its asking amount. */
async function reviewAtAsk(): Promise<HTMLElement> {
  const review = await dialog("Review market listing");
  const amount = await waitFor("the asking amount", () =>
    [...review.querySelectorAll("label")].find((label) => textOf(label).startsWith("Asking amount"))?.querySelector("input"),
  );
  type(amount, ASK);
  return review;
}

/** From the open price result through the listing dialog to a queued listing at the typed ask. */
export async function queueListing(result: HTMLElement): Promise<void> {
  await press("Review listing", () => result);
  const review = await reviewAtAsk();
  await press("Queue listing", () => review);
  await waitFor("the listing dialog to close", () => !review.isConnected);
}

const inSight = (box: DOMRect) => box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;

/**
 * The person scrolls the priced item's row to the middle of the window, below where the listing
 * queue comes in, and queues its listing from the row with the pointer: as the queue comes in above
 * the table, the row's "Review listing" stays where the person pressed it, in sight. WebKitGTK
 * anchors no scrolling, so only the page keeps it there.
 */
async function queueFromRow(): Promise<void> {
  const crest = row(PRICED_ITEM)!;
  const middle = crest.getBoundingClientRect().top + crest.getBoundingClientRect().height / 2;
  window.scrollTo({ top: window.scrollY + middle - innerHeight / 2, behavior: "instant" });
  await pause(SETTLE_MS);
  const control = await enabledButton("Review listing", () => row(PRICED_ITEM) ?? null);
  const before = control.getBoundingClientRect();
  if (!inSight(before)) throw new Error(`the row's "Review listing" is out of sight at ${before.top} px of ${innerHeight}`);
  await click(control);
  const review = await reviewAtAsk();
  const queue = await enabledButton("Queue listing", () => review);
  // The dialog can be taller than the window: the person scrolls it down to the button.
  review.scrollTop += Math.max(0, queue.getBoundingClientRect().bottom - review.getBoundingClientRect().bottom);
  await click(queue);
  await waitFor("the listing dialog to close", () => !review.isConnected);
  await waitFor("the listing queue", queuePanel);
  await pause(SETTLE_MS);
  await screenshot("program-listing-queued");
  const crestNow = row(PRICED_ITEM);
  const after = crestNow && named<HTMLButtonElement>("button", "Review listing", crestNow)[0]?.getBoundingClientRect();
  if (!after) throw new Error(`the row's "Review listing" is gone`);
  const moved = { x: after.left - before.left, y: after.top - before.top };
  const faults = [];
  if (Math.abs(moved.x) > STILL_PX || Math.abs(moved.y) > STILL_PX)
    faults.push(
      `the row's "Review listing" moved ${moved.x} px across and ${moved.y} px down (${before.top} → ${after.top} px of ${innerHeight}) as the listing queue came in`,
    );
  if (!inSight(after)) faults.push(`the row's "Review listing" went out of sight`);
  if (faults.length > 0) throw new Error(faults.join("; "));
}

/**
 * On Listings, with the listing queue above the tabs, the person scrolls the tab bar near the
 * window's top and presses Inventory with the pointer: the tab bar stays under the pointer, with the
 * queue where it was above it.
 */
async function tabSwitchFromListings(): Promise<void> {
  const bar = () => document.querySelector(".ov-toolbar")!;
  window.scrollTo({ top: bar().getBoundingClientRect().top + window.scrollY - TAB_BAR_AT_PX, behavior: "instant" });
  await pause(SETTLE_MS);
  const before = bar().getBoundingClientRect().top;
  if (Math.abs(before - TAB_BAR_AT_PX) > STILL_PX) throw new Error(`the page scrolls the tab bar no nearer the top than ${before} px`);
  await click(await enabledButton("Inventory", () => bar()));
  await waitFor("the inventory", () => row(PRICED_ITEM));
  await pause(SETTLE_MS);
  await screenshot("program-tab-switched");
  const after = bar().getBoundingClientRect().top;
  if (Math.abs(after - before) > STILL_PX) throw new Error(`the tab bar moved from ${before} to ${after} px as the inventory came`);
}

/** Deletes the listing shown in the listings tab, confirming in its dialog. */
export async function deleteListing(): Promise<void> {
  await press("Delete listing", listingsPanel, LANE_WAIT_MS);
  const confirm = await dialog("Delete this listing?");
  await shown("Removes this exact listing from Zarn Trade and records its withdrawal locally.", () => confirm);
  await press("Delete listing", () => confirm);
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
        // The service names rune balances by base code; the panel names the runes.
        await waitFor("the stash's balances", () => balancesShown().length > 0 && currencyPanel());
        const balances = balancesShown().join(", ");
        if (balances !== "Gold 125,000, El Rune 4, Ist Rune 1") throw new Error(`the Currency panel reads ${balances}`);
        await screenshot("program-live-currency", currencyPanel());
      },
    ],
    [
      "the page holds still while a refresh waits",
      async () => {
        // The person scrolls down to the table and leaves the page alone until a refresh is allowed
        // again: the countdown, ticking and ending, moves nothing below it.
        const refresh = named<HTMLButtonElement>("button", "Refresh shared stash", connectionPanel() ?? document)[0];
        const faults = document.activeElement === refresh ? [] : ["the refresh button lost the focus as it was pressed"];
        const stopWatching = watchPanelEnd();
        await screenshot("program-refresh-countdown", connectionPanel());
        const crest = () => row(PRICED_ITEM)!;
        window.scrollTo({ top: crest().getBoundingClientRect().top + window.scrollY - ROW_IN_VIEW_PX, behavior: "instant" });
        await pause(SETTLE_MS);
        const top = crest().getBoundingClientRect().top;
        await enabledButton("Refresh shared stash", connectionPanel, LANE_WAIT_MS);
        await pause(SETTLE_MS);
        const moved = crest().getBoundingClientRect().top - top;
        if (Math.abs(moved) > 1) faults.push(`the table moved ${moved} px in the window`);
        const [least, greatest] = stopWatching();
        if (greatest - least > STILL_PX) faults.push(`the connection panel's end moved between ${least} and ${greatest} px in the page as the countdown ran`);
        if (document.activeElement !== refresh) faults.push(`the focus moved to ${document.activeElement?.outerHTML.slice(0, 80)}`);
        if (faults.length > 0) throw new Error(faults.join("; "));
      },
    ],
    [
      "a price check against the stand-in's listings",
      async () => {
        await press(`Price check ${PRICED_ITEM}`);
        await enabledButton(`View saved price check for ${PRICED_ITEM}`, () => document, CHECK_WAIT_MS);
        // A market estimate from the stand-in's two crest asks, which needs review while it is current.
        await shown(/1\.50–2\.00 HR\s*Active asking prices.*Needs review/, () => row(PRICED_ITEM) ?? null);
        const searches = await receivedCount("search");
        if (searches !== 1) throw new Error(`${searches} market searches`);
        await screenshot("program-live-priced", row(PRICED_ITEM) ?? null);
      },
    ],
    [
      "the price result",
      async () => {
        const result = await openPriceResult();
        await screenshot("program-price-result");
        await press("Close preview", () => result);
        await waitFor("the price result to close", () => !result.isConnected);
      },
    ],
    ["the listing queued from the row, which holds still", queueFromRow],
    [
      "the listing created",
      async () => {
        await shown("Listing created", queuePanel, LANE_WAIT_MS);
        await shown(`${ASK} HR`, queuePanel);
        await writesReceived("create", 1);
        await screenshot("program-listing-created", queuePanel());
      },
    ],
    [
      "its status in the listings",
      async () => {
        await press("Listings");
        await shown("Your listings", listingsPanel);
        await shown("Listed · saved receipt", listingsPanel);
        if (!listingIdShown()) throw new Error("no listing ID shown");
        await screenshot("program-listings", listingsPanel());
      },
    ],
    [
      "the withdrawal",
      async () => {
        await awaitLanes();
        await deleteListing();
        await shown("Withdrawn", listingsPanel, LANE_WAIT_MS);
        await writesReceived("remove", 1);
        await writesReceived("create", 1);
        await removedShownListing();
        await screenshot("program-withdrawn", listingsPanel());
      },
    ],
    ["a tab switch, which leaves the tab bar under the pointer", tabSwitchFromListings],
  ];
}
