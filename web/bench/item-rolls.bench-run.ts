import { it } from "vitest";
import { inspectItemRolls } from "../src/pages/orvane/lib/rolls/item-rolls";
import type { InventoryItem } from "../src/pages/orvane/lib/ledger/types";
import { item } from "../src/pages/orvane/testing/ledger-fixtures";

const SAVED_ITEMS = 1000;
const PAGE_ROWS = 50;
const RUNS = 30;

type Line = { name: string; values: number[]; label: string; priority: number; min?: number; max?: number };

const line = (name: string, values: number[], label: string, priority: number, range?: [number, number]): Line => ({
  name,
  values,
  label,
  priority,
  ...(range ? { min: range[0], max: range[1] } : {}),
});

/** Item kinds that reach every path of the analysis: catalogue rows, stacked ranges, sockets and corruptions. */
const KINDS: readonly ((i: number) => { name: string; baseCode: string; quality: string; lines: Line[]; raw?: Record<string, unknown> })[] = [
  (i) => ({
    name: "Nagelring",
    baseCode: "rin",
    quality: "unique",
    lines: [
      line("item_magicbonus", [15 + (i % 26)], `${15 + (i % 26)}% Better Chance of Getting Magic Items`, 9),
      line("thorns", [3], "Attacker Takes Damage of 3", 5),
    ],
  }),
  (i) => ({
    name: "Storm Loop",
    baseCode: "rin",
    quality: "rare",
    lines: [
      line("item_fastercastrate", [10], "+10% Faster Cast Rate", 9),
      line("strength", [5 + (i % 10)], `+${5 + (i % 10)} to Strength`, 8),
      line("maxhp", [20 + (i % 20)], `+${20 + (i % 20)} to Life`, 7),
      line("fireresist", [10 + (i % 20)], `Fire Resist +${10 + (i % 20)}%`, 6),
      line("coldresist", [11], "Cold Resist +11%", 5),
    ],
  }),
  (i) => ({
    name: "Snake's Sash",
    baseCode: "lbl",
    quality: "magic",
    lines: [line("maxmana", [5 + (i % 6)], `+${5 + (i % 6)} to Mana`, 9, [5, 10])],
  }),
  (i) => {
    const rune = { name: "Shael Rune", modifiers: [line("maxdamage_percent", [45, 45], "+45% Enhanced Damage", 1)] };
    const own = 200 + (i % 100);
    return {
      name: "Death Horn",
      baseCode: "6lw",
      quality: "rare",
      lines: [
        line("maxdamage_percent", [own + 90, own], `+${own + 90}% Enhanced Damage`, 9),
        line("item_fasterattackrate", [20], "+20% Increased Attack Speed", 8),
        line("item_singleskill", [6, 2], "+2 to Magic Arrow (Amazon Only)", 7),
        line("mindamage", [5], "+5 to Minimum Damage", 6),
        line("maxdamage", [12], "+12 to Maximum Damage", 6),
      ],
      raw: { socketed: [rune, rune], socketed_count: 2 },
    };
  },
  (i) => ({
    name: "Harlequin Crest",
    baseCode: "uap",
    quality: "unique",
    lines: [
      line("item_allskills", [2], "+2 to All Skills", 9),
      line("maxhp", [100 + (i % 50)], `+${100 + (i % 50)} to Life`, 8),
      line("item_magicbonus", [50], "50% Better Chance of Getting Magic Items", 7),
      line("item_numsockets", [1], "Socketed (1)", 1),
    ],
    raw: { corrupted: true, corruptions: ["item_numsockets"] },
  }),
];

function savedItem(index: number, market: boolean): InventoryItem {
  const kind = KINDS[index % KINDS.length]!(index);
  const modifiers = kind.lines.map(({ name, values }) => ({ name, values }));
  // A market row carries the listing's item as its raw record.
  const raw: Record<string, unknown> = market
    ? {
        hash: `listing-${index}`,
        name: kind.name,
        base_code: kind.baseCode,
        quality: { name: kind.quality },
        item_level: 85,
        modifiers: kind.lines,
        ...kind.raw,
      }
    : { modifiers: kind.lines, ...kind.raw };
  return item({
    id: `item-${index}`,
    hash: `hash-${index}`,
    name: kind.name,
    baseCode: kind.baseCode,
    sourceId: "zarn:shared",
    location: "Shared 1",
    firstSeenAt: 0,
    lastSeenAt: 0,
    lastSnapshotId: "s1",
    attributes: { quality: kind.quality, level: 85, modifiers, ...(kind.raw?.corrupted ? { corrupted: true } : {}) },
    raw,
  });
}

function measure(label: string, items: readonly InventoryItem[]): void {
  inspectItemRolls(items[0]!);
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    for (const item of items) inspectItemRolls(item);
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  const median = times[RUNS >> 1]!;
  console.log(
    `${label}: median ${median.toFixed(2)} ms (${((median * 1000) / items.length).toFixed(1)} µs per item), ` +
      `best ${times[0]!.toFixed(2)} ms, worst ${times[RUNS - 1]!.toFixed(2)} ms over ${RUNS} runs`,
  );
}

it("analyses the rolls of 1,000 saved items and of a page of 50 market rows", () => {
  measure(
    `${SAVED_ITEMS} saved items`,
    Array.from({ length: SAVED_ITEMS }, (_, i) => savedItem(i, false)),
  );
  measure(
    `page of ${PAGE_ROWS} market rows`,
    Array.from({ length: PAGE_ROWS }, (_, i) => savedItem(i, true)),
  );
});
