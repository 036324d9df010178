import type { DisplayCurrency } from "../lib/market/price-distribution";
import type { Draft, PriceEstimate } from "../lib/ledger/types";
import { marketEstimate } from "./ledger-fixtures";

export type Ask = { id: string; amount?: number; currency?: DisplayCurrency; eligible?: boolean };

/** A saved check whose valuation selected every given ask and whose summaries count them per currency. */
export function asks(list: Ask[], counts?: Partial<Record<DisplayCurrency, number>>): Draft<PriceEstimate> {
  const base = marketEstimate();
  const template = base.market!.listings[0]!;
  const listings = list.map(({ id, amount, currency, eligible = true }) => ({
    ...template,
    id,
    amount,
    currency,
    comparison: { ...template.comparison!, eligible },
  }));
  const tally = counts ?? {};
  if (counts === undefined) for (const ask of list) if (ask.currency) tally[ask.currency] = (tally[ask.currency] ?? 0) + 1;
  const prices = (Object.entries(tally) as [DisplayCurrency, number][]).map(([currency, count]) => ({
    currency,
    count,
    low: 1,
    median: 1,
    high: 1,
  }));
  const selectedIds = [...new Set(list.map((ask) => ask.id))];
  return {
    ...base,
    market: { ...base.market!, listings, valuation: { ...base.market!.valuation!, selectedIds, prices } },
  };
}
