import { afterAll, beforeAll, it, vi } from "vitest";
import { inspectItemRolls } from "../src/pages/orvane/lib/rolls/item-rolls";
import { compareMarketItems, selectMarketValuation } from "../src/pages/orvane/lib/market/market-comparison";
import { estimateMarketPrice } from "../src/pages/orvane/lib/market/market-estimate";
import { acceptRows, asInventoryItem } from "../src/pages/orvane/lib/market/market-page";
import { seasonStart } from "../src/pages/orvane/lib/market/market-prices";
import { item, sampleRealm } from "../src/pages/orvane/testing/ledger-fixtures";
import { listingRow, MARKET_NOW, marketPage } from "../src/pages/orvane/testing/market-fixtures";
import type { Comparable } from "../src/pages/orvane/lib/ledger/types";

const RUNS = 200;
const ROWS = 50;
const realm = sampleRealm();

/** A rare ring's lines, its values moved by `shift` so every listing differs a little. */
function ringLines(shift: number) {
  return [
    { name: "item_fastercastrate", values: [10], label: "+10% Faster Cast Rate", priority: 9 },
    { name: "strength", values: [10 + (shift % 7)], label: `+${10 + (shift % 7)} to Strength`, priority: 8 },
    { name: "maxhp", values: [20 + (shift % 11)], label: `+${20 + (shift % 11)} to Life`, priority: 7 },
    { name: "fireresist", values: [15 + (shift % 9)], label: `Fire Resist +${15 + (shift % 9)}%`, priority: 6 },
    { name: "coldresist", values: [20], label: "Cold Resist +20%", priority: 5 },
    { name: "item_magicbonus", values: [10 + (shift % 5)], label: `${10 + (shift % 5)}% Better Chance of Getting Magic Items`, priority: 4 },
    { name: "item_singleskill", values: [54, 1 + (shift % 2)], label: `+${1 + (shift % 2)} to Teleport`, priority: 3 },
  ];
}

const own = item({
  name: "Storm Loop",
  baseCode: "rin",
  attributes: {
    quality: "rare",
    sockets: 0,
    ethereal: false,
    corrupted: false,
    desecration: "false",
    modifiers: ringLines(0).map(({ name, values }) => ({ name, values })),
  },
  raw: { is_identified: true, modifiers: ringLines(0) },
});

const page = marketPage(
  Array.from({ length: ROWS }, (_, index) =>
    listingRow(`l${index}`, `${1 + (index % 9)} hr`, { name: "Storm Loop", base_code: "rin", quality: { name: "Rare" }, modifiers: ringLines(index + 1) }),
  ),
);

function report(what: string, times: number[]) {
  times.sort((a, b) => a - b);
  console.log(`${what}: median ${times[RUNS >> 1]!.toFixed(3)} ms, best ${times[0]!.toFixed(3)} ms, worst ${times[RUNS - 1]!.toFixed(3)} ms over ${RUNS} runs`);
}

beforeAll(() => {
  vi.useFakeTimers({ now: MARKET_NOW, toFake: ["Date"] });
});
afterAll(() => {
  vi.useRealTimers();
});

it("compares one rare ring with a page of 50 listings and selects its valuation", () => {
  const rows = acceptRows(page.data as unknown[], own, realm, MARKET_NOW, seasonStart(realm));
  const ownRolls = inspectItemRolls(own, realm.seasonId);
  const listings = rows.map(({ row }) => {
    const other = asInventoryItem(row, own);
    return { id: row._id, other, rolls: inspectItemRolls(other, realm.seasonId), amount: 2, currency: "HR" as const };
  });
  const affixSearch = { version: 1 as const, keys: ["item_fastercastrate", "maxhp"] };
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    const compared: Pick<Comparable, "id" | "amount" | "currency" | "matches" | "comparison">[] = listings.map((listing) => ({
      id: listing.id,
      amount: listing.amount,
      currency: listing.currency,
      matches: false,
      comparison: compareMarketItems(own, listing.other, ownRolls, listing.rolls, false, affixSearch),
    }));
    selectMarketValuation(compared, false, true);
    times.push(performance.now() - started);
  }
  report(`comparison and selection of ${rows.length} listings per estimate`, times);
});

it("estimates one rare ring from a page of 50 listings, end to end", () => {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    estimateMarketPrice(own, realm, page, MARKET_NOW);
    times.push(performance.now() - started);
  }
  report(`whole estimate from a page of ${ROWS} listings (row reading, roll analysis, comparison, evidence)`, times);
});
