import type { ManualListingProvider } from "../../lib/connection/manual-listing-provider";
import type { QueuedListing } from "../../lib/listings/listing-queue";
import { realmKey, type InventoryItem, type LedgerDocument, type ListingIntent, type RealmKey } from "../../lib/ledger/types";
import type { WorkspaceDialogs } from "./use-workspace-dialogs";
import { AffixSearchDialog } from "./AffixSearchDialog";
import { CreateListingDialog } from "../listings/CreateListingDialog";
import type { RowAction } from "../inventory/InventoryTable";
import { ListingPreview } from "../listings/ListingPreview";
import { PriceResult } from "./PriceResult";

export interface OpenDialogsProps {
  dialogs: WorkspaceDialogs;
  owner: RealmKey;
  ledger: LedgerDocument | undefined;
  listingProvider: ManualListingProvider | undefined;
  /** The owner's listing queue. */
  queue: readonly QueuedListing[];
  pricingBlocked: boolean;
  cooldownSeconds: number;
  onSaveDraft(intent: ListingIntent): Promise<boolean>;
  onListingChanged(): Promise<unknown>;
  /** The local draft's own close or save. */
  onDraftClosed(): void;
  /** Moves the focus to the item's action in its row as a dialog closes; false when the table does not show the item. */
  focusRowAction(item: InventoryItem, action: RowAction): boolean;
}

const OPEN_QUEUE_STATES: ReadonlySet<string> = new Set(["queued", "submitting"]);

/** The dialogs open over the workspace: the affix search, the saved price result, the local draft and the listing dialog. */
export function OpenDialogs({ dialogs, owner, ledger, listingProvider, queue, pricingBlocked, cooldownSeconds, ...events }: OpenDialogsProps) {
  const { affixReview, draft, priceResult, listing } = dialogs;
  const ownerKey = realmKey(owner);
  return (
    <>
      {affixReview && (
        <AffixSearchDialog
          key={`${ownerKey}\u0000${affixReview.item.id}\u0000${affixReview.item.revision}`}
          item={affixReview.item}
          initialProfile={affixReview.initial}
          disabled={pricingBlocked}
          cooldownSeconds={cooldownSeconds}
          onSubmit={dialogs.submitAffixSearch}
          onClose={dialogs.closeAffixReview}
          returnFocus={() => events.focusRowAction(affixReview.item, "price")}
        />
      )}
      {priceResult && (
        <PriceResult
          name={priceResult.name}
          estimate={priceResult.estimate}
          item={priceResult.item}
          seasonId={owner.seasonId}
          refineSearchDisabled={pricingBlocked}
          onRefineSearch={dialogs.refineSavedCheck}
          onCreate={dialogs.createFromPriceResult}
          onClose={dialogs.closePriceResult}
        />
      )}
      {draft && (
        <ListingPreview
          key={`${draft.item.id}\u0000${draft.item.revision}`}
          item={draft.item}
          realm={owner}
          estimate={draft.estimate}
          stale={draft.stale}
          openCount={draft.opened}
          onSave={events.onSaveDraft}
          onClose={events.onDraftClosed}
        />
      )}
      {listing && listingProvider && ledger && (
        <CreateListingDialog
          key={`${ownerKey}\u0000${listing.item.id}\u0000${listing.item.revision}`}
          item={listing.item}
          realm={owner}
          estimate={listing.estimate}
          provider={listingProvider}
          attempts={ledger.attempts}
          listingActions={ledger.listingActions}
          listingSaleUndos={ledger.listingSaleUndos}
          queued={queue.some((entry) => entry.input.itemId === listing.item.id && OPEN_QUEUE_STATES.has(entry.state))}
          onChanged={events.onListingChanged}
          onClose={dialogs.closeListing}
          returnFocus={() => events.focusRowAction(listing.item, "create")}
        />
      )}
    </>
  );
}
