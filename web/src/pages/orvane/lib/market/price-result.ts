// What the price result shows of a saved check, decided apart from the view.
import type { Comparable, MarketEvidence, PriceEstimate } from "../ledger/types";

type ListingBadge = "usedForEstimate" | "excludedFromEstimate" | "contextOnly";

export interface ShownListing {
  listing: Comparable;
  /** Position in the saved list: ids may repeat, so this is what tells two listings apart. */
  index: number;
  selected: boolean;
  /** Absent without a valuation. */
  badge?: ListingBadge;
}

/** Selected listings first, in the valuation's order, then every other one in saved order. */
export function shownListings(market: MarketEvidence): ShownListing[] {
  const valuation = market.valuation;
  const rank = new Map<string, number>();
  valuation?.selectedIds.forEach((id, position) => {
    if (!rank.has(id)) rank.set(id, position);
  });
  const unselected = rank.size;
  return market.listings
    .map((listing, index) => {
      const selected = rank.has(listing.id);
      const badge: ListingBadge | undefined =
        valuation === undefined ? undefined : selected ? "usedForEstimate" : listing.comparison?.eligible === false ? "excludedFromEstimate" : "contextOnly";
      return { listing, index, selected, badge };
    })
    .sort((a, b) => (rank.get(a.listing.id) ?? unselected) - (rank.get(b.listing.id) ?? unselected));
}

/** The saved page came back empty from an empty search. */
export function showsNoMatches(estimate: PriceEstimate): boolean {
  const market = estimate.market;
  return estimate.status === "unpriced" && market !== undefined && market.received === 0 && market.total === 0;
}

/** The listing's ask as the summary line shows it; null when it has none to show. */
export function listingAsk(listing: Comparable): string | null {
  if (listing.amount !== undefined && listing.currency !== undefined) return `${listing.amount} ${listing.currency}`;
  return listing.priceText !== "" ? listing.priceText : null;
}
