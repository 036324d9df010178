/**
 * Texts from outside that hold a lone surrogate half, which JSON's escapes allow: a snapshot file's
 * account and item, a stash row's name, a seller's price note and a listing's id. Each reaches the
 * saved ledger with U+FFFD in its place, and after a restart the ledger shows them so.
 */
import type { Step } from "./step";
import { screenshot, standin } from "./host-tools";
import { CHECK_WAIT_MS, chooseAccount, connectionPanel, openPriceResult, PRICED_ITEM, signIn } from "./live-road";
import { chooseFile, enabledButton, press, row, shown, textOf, waitFor } from "./page";

/** Each outside text as it comes, with its lone half, and as the ledger keeps it. */
const FILE_ACCOUNT = { sent: "Exported\udfff", kept: "Exported\ufffd" };
const FILE_ITEM = { sent: "Exported\ud800 ring", kept: "Exported\ufffd ring" };
const STASH_ITEM = { sent: "lone\ud800high", kept: "lone\ufffdhigh" };
const PRICE_NOTE = { sent: "2 HR \ud800", kept: "2 HR \ufffd" };
const LISTING_ID = { sent: "h6\udfff low", kept: "h6\ufffd low" };
/** The listing's page on the site, addressed by the kept id. */
const LISTING_PATH = "/market/listing/h6%EF%BF%BD%20low";

/** The stash row of the crest, as the stand-in's own stash gives it. */
const CREST_ROW = {
  hash: "8b71e0aa",
  name: PRICED_ITEM,
  base_code: "uap",
  quality: { name: "Unique" },
  location: { storage: "shared stash", stash_page: 1 },
  position: { column: 0, row: 0 },
  item_level: 85,
  modifiers: [{ name: "item_allskills", values: [2], label: "+2 to All Skills", priority: 20 }],
};

function fileText(): string {
  const observedAt = Date.UTC(2026, 11, 2);
  return JSON.stringify({
    version: 1,
    id: "exported-1",
    realm: { ownerId: "exporter", account: FILE_ACCOUNT.sent, seasonId: "14", ladder: false, hardcore: true },
    observedAt,
    sources: [{ id: "shared:1", status: "fresh", observedAt }],
    items: [
      {
        hash: "exported-ring",
        name: FILE_ITEM.sent,
        baseCode: "rin",
        sourceId: "shared:1",
        location: "Shared 2 · 1,1",
        quantity: 1,
        attributes: { quality: "rare", modifiers: [] },
        raw: {},
      },
    ],
    currency: [],
  });
}

function listing(id: string, price: string, hrPrice: number) {
  return {
    _id: id,
    user_id: "5f0000000000000000000009",
    type: "item",
    is_hardcore: false,
    is_ladder: true,
    accepted_offer_id: null,
    price,
    hr_price: hrPrice,
    created_at: "2026-11-01T10:00:00.000Z",
    updated_at: "2026-11-01T10:00:00.000Z",
    item: { ...CREST_ROW, socket_count: 0, is_ethereal: false, corrupted: false, desecrated: false },
  };
}

/**
 * The page's own JSON.stringify writes each lone half as its escape, and the answer crosses the
 * host as a text holding that escape, which the stand-in sends on as it stands.
 */
const scripted = (route: string, answer: unknown) => standin("POST", "/fault", { route, answer: JSON.stringify(answer) });

const fileInput = () => waitFor("the snapshot file input", () => document.querySelector<HTMLInputElement>('input[type="file"]'));
const errorShown = () => document.querySelector('.ov-error[role="alert"]');

async function noError(): Promise<void> {
  const error = errorShown();
  if (error) throw new Error(`error shown: ${textOf(error)}`);
}

/** The saved price check shows the seller's note mended and links the listing by its mended id. */
async function savedCheckMended(): Promise<HTMLElement> {
  const result = await openPriceResult();
  await shown(PRICE_NOTE.kept, () => result);
  const links = [...result.querySelectorAll<HTMLAnchorElement>("a")].map((link) => new URL(link.href).pathname);
  if (!links.includes(LISTING_PATH)) throw new Error(`no link to ${LISTING_PATH} among ${links.join(", ")}`);
  return result;
}

export function outsideTextsRoad(): Step[] {
  return [
    [
      "a snapshot file with lone halves",
      async () => {
        // The samples' button waits for the first ledger read, as an import does.
        await enabledButton("Load sample stash");
        chooseFile(await fileInput(), "stash.json", fileText());
        await shown(`${FILE_ACCOUNT.kept} · Season 14`);
        await waitFor(`the row of ${FILE_ITEM.kept}`, () => row(FILE_ITEM.kept));
        await noError();
      },
    ],
    [
      "a stash row's name with a lone half",
      async () => {
        await signIn();
        await chooseAccount();
        await scripted("stash", { items: [CREST_ROW, { ...CREST_ROW, hash: "c0ffee02", name: STASH_ITEM.sent, position: { column: 2, row: 0 } }] });
        await press("Refresh shared stash", connectionPanel);
        await waitFor(`the row of ${STASH_ITEM.kept}`, () => row(STASH_ITEM.kept));
        await shown(/Refresh available in \d+ seconds\./, connectionPanel);
        await noError();
      },
    ],
    [
      "a price note and a listing id with lone halves beside a sound listing",
      async () => {
        const listings = [
          listing("66aa00000000000000000011", "2 HR", 2),
          listing("66aa00000000000000000012", PRICE_NOTE.sent, 2),
          listing(LISTING_ID.sent, "3 HR", 3),
        ];
        await scripted("search", { total: listings.length, limit: 50, skip: 0, data: listings });
        await press(`Price check ${PRICED_ITEM}`);
        await enabledButton(`View saved price check for ${PRICED_ITEM}`, () => document, CHECK_WAIT_MS);
        const result = await savedCheckMended();
        await screenshot("program-outside-texts", result.querySelector(".ov-comparables"));
      },
    ],
  ];
}

/** After a restart on the same data folders: the file's ledger opens, and the live ledger after signing in. */
export function outsideTextsRestartRoad(): Step[] {
  return [
    [
      "the imported ledger after a restart",
      async () => {
        await shown(`${FILE_ACCOUNT.kept} · Season 14`);
        await waitFor(`the row of ${FILE_ITEM.kept}`, () => row(FILE_ITEM.kept));
      },
    ],
    [
      "the live ledger after a restart",
      async () => {
        await signIn();
        await chooseAccount();
        await waitFor(`the row of ${STASH_ITEM.kept}`, () => row(STASH_ITEM.kept));
        const result = await savedCheckMended();
        await screenshot("program-outside-texts-restart", result.querySelector(".ov-comparables"));
      },
    ],
  ];
}
