import { useState } from "react";
import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import type { AffixSearch, InventoryItem, LedgerDocument, PriceEstimate } from "../../lib/ledger/types";
import { supportsAffixSearch } from "../../lib/rolls/affix-search";
import { currentEstimate, latestEstimate } from "../../lib/ledger/saved-estimates";
import { presentRevision } from "../../lib/workspace/workspace";
import type { PriceCheck } from "../workspace/use-price-check";

/** A dialog remembers the owner it was opened for and shows only while that owner is current. */
interface AffixReview {
  ownerKey: string;
  item: InventoryItem;
  initial?: AffixSearch;
}

/** The open local draft; `opened` counts its openings, each of which brings it into view. */
interface DraftReview {
  ownerKey: string;
  item: InventoryItem;
  opened: number;
}

interface SavedCheck {
  ownerKey: string;
  name: string;
  estimate: PriceEstimate;
  itemId: string;
  revision: number;
}

interface ListingReview {
  ownerKey: string;
  provider: ManualListingProvider;
  item: InventoryItem;
  estimate: PriceEstimate;
}

export interface WorkspaceDialogInputs {
  ownerKey: string;
  ledger: LedgerDocument | undefined;
  /** The page prices: in local mode or with a price provider. */
  canPrice: boolean;
  listingProvider: ManualListingProvider | undefined;
  check: Pick<PriceCheck, "mayPrice" | "submitCheck">;
}

export interface WorkspaceDialogs {
  /** The affix search while it is shown: the present revision of its item and the affixes it starts from. */
  affixReview?: { item: InventoryItem; initial?: AffixSearch };
  submitAffixSearch(search: AffixSearch): void;
  closeAffixReview(): void;
  /** A row's price or refine action: an affix search is chosen first for items that support one. */
  priceRow(item: InventoryItem): void;

  /** The local draft while it is shown, with the item's latest estimate; stale once that is no longer current. */
  draft?: { item: InventoryItem; opened: number; estimate: PriceEstimate; stale: boolean };
  /** Opens the local draft of an item with a current estimate, or brings the open one back into view. */
  openDraft(item: InventoryItem): void;
  closeDraft(): void;

  /** The saved check while it is shown, with the present revision of its item, if there is one. */
  priceResult?: { name: string; estimate: PriceEstimate; item?: InventoryItem };
  showPriceResult(name: string, estimate: PriceEstimate, itemId: string, revision: number): void;
  /** Offered when the page prices and the checked item is present and supports an affix search. */
  refineSavedCheck?(): void;
  /** Offered with a listing provider while the checked item is present. */
  createFromPriceResult?(): void;
  closePriceResult(): void;

  /** The listing dialog while it is shown. */
  listing?: { item: InventoryItem; estimate: PriceEstimate };
  /** Offered with a listing provider. */
  openListing?(item: InventoryItem, estimate: PriceEstimate): void;
  closeListing(): void;
}

/** The dialogs that the workspace opens over itself, each shown only for the owner it was opened for. */
export function useWorkspaceDialogs({
  ownerKey,
  ledger,
  canPrice,
  listingProvider,
  check: { mayPrice, submitCheck },
}: WorkspaceDialogInputs): WorkspaceDialogs {
  const [affixReview, setAffixReview] = useState<AffixReview>();
  const [draft, setDraft] = useState<DraftReview>();
  const [listing, setListing] = useState<ListingReview>();
  const [priceResult, setPriceResult] = useState<SavedCheck>();

  // A listing dialog belongs to the listing provider it was opened with: another one closes it.
  if (listing !== undefined && listing.provider !== listingProvider) setListing(undefined);

  /** Opens the affix search for an item, starting from the affixes of a saved check when there is one. */
  function openAffixReview(item: InventoryItem, estimate: PriceEstimate | undefined) {
    const saved = estimate?.market?.affixSearch;
    setAffixReview({ ownerKey, item, initial: saved && { version: 1, keys: saved.keys } });
  }

  function priceRow(item: InventoryItem) {
    if (!mayPrice(ledger) || !presentRevision(ledger, item)) return;
    if (!supportsAffixSearch(item)) return submitCheck([item.id]);
    openAffixReview(item, latestEstimate(ledger, item));
  }

  /** Refining a saved check applies the row's guards, then opens the affix search with the check's affixes. */
  function refineSavedCheck(check: SavedCheck, item: InventoryItem) {
    if (!mayPrice(ledger)) return;
    openAffixReview(item, check.estimate);
    setPriceResult(undefined);
  }

  function submitAffixSearch(review: AffixReview, search: AffixSearch) {
    if (review.ownerKey !== ownerKey || !mayPrice(ledger)) return;
    setAffixReview(undefined);
    submitCheck([review.item.id], search);
  }

  function openDraft(item: InventoryItem) {
    if (!ledger || !currentEstimate(ledger, item)) return;
    setDraft((open) => ({ ownerKey, item, opened: (open?.opened ?? 0) + 1 }));
  }

  const review = affixReview?.ownerKey === ownerKey && canPrice && ledger ? presentRevision(ledger, affixReview.item) : undefined;
  // An open draft keeps what was typed after its estimate ages out; it shows the last estimate and cannot be saved.
  const shownDraft = draft?.ownerKey === ownerKey ? draft : undefined;
  const draftEstimate = shownDraft && ledger ? latestEstimate(ledger, shownDraft.item) : undefined;
  const draftCurrent = shownDraft && ledger ? currentEstimate(ledger, shownDraft.item) : undefined;
  const shownCheck = priceResult?.ownerKey === ownerKey ? priceResult : undefined;
  const checkedItem = shownCheck && ledger ? presentRevision(ledger, { id: shownCheck.itemId, revision: shownCheck.revision }) : undefined;
  const listingOpen = listing?.ownerKey === ownerKey && listing.provider === listingProvider && ledger !== undefined;

  return {
    affixReview: review && affixReview && { item: review, initial: affixReview.initial },
    submitAffixSearch: (search) => affixReview && submitAffixSearch(affixReview, search),
    closeAffixReview: () => setAffixReview(undefined),
    priceRow,

    draft: shownDraft && draftEstimate && { item: shownDraft.item, opened: shownDraft.opened, estimate: draftEstimate, stale: draftCurrent === undefined },
    openDraft,
    closeDraft: () => setDraft(undefined),

    priceResult: shownCheck && { name: shownCheck.name, estimate: shownCheck.estimate, item: checkedItem },
    showPriceResult: (name, estimate, itemId, revision) => setPriceResult({ ownerKey, name, estimate, itemId, revision }),
    refineSavedCheck: shownCheck && canPrice && checkedItem && supportsAffixSearch(checkedItem) ? () => refineSavedCheck(shownCheck, checkedItem) : undefined,
    createFromPriceResult:
      shownCheck && listingProvider && checkedItem
        ? () => {
            setListing({ ownerKey, provider: listingProvider, item: checkedItem, estimate: shownCheck.estimate });
            setPriceResult(undefined);
          }
        : undefined,
    closePriceResult: () => setPriceResult(undefined),

    listing: listingOpen ? { item: listing.item, estimate: listing.estimate } : undefined,
    openListing: listingProvider ? (item, estimate) => setListing({ ownerKey, provider: listingProvider, item, estimate }) : undefined,
    closeListing: () => setListing(undefined),
  };
}
