import type { Ref } from "react";
import { t } from "@/i18n";
import type { InventoryItem, LedgerDocument, PriceEstimate } from "../../lib/ledger/types";
import type { InventoryView } from "./use-inventory-view";
import { InventoryControls } from "./InventoryControls";
import { InventoryTable, type InventoryTableHandle } from "./InventoryTable";
import { Button } from "../Button";

export interface WorkspaceInventoryProps {
  view: InventoryView;
  ledger: LedgerDocument | undefined;
  local: boolean;
  /** The page prices (in local mode or with a price provider): the price actions are offered. */
  canPrice: boolean;
  pricingBlocked: boolean;
  cooldownSeconds: number;
  onPriceSelected(ids: readonly string[]): void;
  onPriceRow(item: InventoryItem): void;
  /** Whether a pass of the runner holds a running job. */
  jobHeld(jobId: string): boolean;
  onInspectPrice(item: InventoryItem, saved: PriceEstimate): void;
  onReview?(item: InventoryItem): void;
  onCreate?(item: InventoryItem, saved: PriceEstimate): void;
  onManageListing?(): void;
  /** The table's handle, which moves the focus into an item's row. */
  table: Ref<InventoryTableHandle>;
}

/** The inventory tab: the filters, the selection bar with the batch price check, and the table. */
export function WorkspaceInventory({ view, ledger, local, canPrice, pricingBlocked, cooldownSeconds, table, ...actions }: WorkspaceInventoryProps) {
  const { selection } = view;
  return (
    <>
      <InventoryControls
        filters={view.filters}
        onChange={view.setFilters}
        qualities={view.options.qualities}
        locations={view.options.locations}
        visibleCount={view.visibleItems.length}
        totalCount={view.trackedCount}
        selectedCount={selection.length}
        hiddenSelectedCount={view.hiddenSelected}
        canSelectVisible={view.canSelectVisible}
        onSelectVisible={view.selectVisible}
        onDeselectAll={view.clearSelection}
        onBarHeight={view.setBarHeight}
        status={
          <span className="ov-selection-cooldown" role="status">
            {pricingBlocked && (cooldownSeconds > 0 ? t("orvane:market.cooldown", { seconds: cooldownSeconds }) : t("orvane:working"))}
          </span>
        }
      >
        {canPrice && (
          <Button
            type="button"
            className="ov-primary"
            unavailable={pricingBlocked || selection.length === 0}
            aria-describedby="ov-batch-affix-help"
            onClick={() => actions.onPriceSelected(selection)}
          >
            {t("orvane:priceSelected")}
          </Button>
        )}
      </InventoryControls>
      {ledger && (
        <InventoryTable
          ref={table}
          ledger={ledger}
          visibleItems={view.visibleItems}
          selected={selection}
          onSelect={view.toggle}
          onPriceCheck={canPrice ? actions.onPriceRow : undefined}
          priceCheckBusy={pricingBlocked}
          keptRows={view.rows}
          jobHeld={actions.jobHeld}
          onInspectPrice={actions.onInspectPrice}
          onReview={actions.onReview}
          onCreate={actions.onCreate}
          onManageListing={actions.onManageListing}
        />
      )}
      <div className="ov-table-footer">
        <p>{local ? t("orvane:identityNote") : t("orvane:market.manualHelp")}</p>
        {canPrice && <p id="ov-batch-affix-help">{t("orvane:affixSearch.batchHelp")}</p>}
      </div>
    </>
  );
}
