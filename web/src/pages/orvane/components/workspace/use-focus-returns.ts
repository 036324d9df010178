import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";
import type { InventoryTableHandle, RowAction } from "../inventory/InventoryTable";
import type { InventoryItem } from "../../lib/ledger/types";
import { useView } from "./keep-view";

export interface FocusReturnInputs<Tab extends string> {
  tab: Tab;
  setTab(tab: Tab): void;
  /** The owner's file was imported with the focus on the import button: its button takes it as this workspace mounts. */
  focusImport: boolean;
  openDraft(item: InventoryItem): void;
  closeDraft(): void;
  /** The item of the open local draft. */
  draftItem: InventoryItem | undefined;
}

export interface FocusReturns<Tab extends string> {
  /** The inventory table, which moves the focus into an item's row. */
  table: RefObject<InventoryTableHandle | null>;
  importButton: RefObject<HTMLButtonElement | null>;
  /** A file was chosen for the import: notes whether the focus was on the import button. */
  fileChosen(): void;
  /** Whether the focus was on the import button as the last file was chosen. */
  chosenWithFocus(): boolean;
  /** Keeps the tab's button, to which the focus goes when `showTab` shows it. */
  tabButton(tab: Tab): (button: HTMLButtonElement | null) => void;
  /** Shows the tab with the focus on its button: the control pressed goes with the tab left. */
  showTab(tab: Tab): void;
  /** Opens the local draft, remembering the control it was opened from. */
  openDraft(item: InventoryItem): void;
  /** The draft's own close or save: the focus goes back to the control that opened it, else to the item's row. */
  dismissDraft(): void;
  /** Moves the focus to the item's action in its row (as the dialog it opened closes); false when the table does not show the item. */
  toRowAction(item: InventoryItem, action: RowAction): boolean;
}

/** The button that holds the focus, as the one pressed to open something. */
function focusedButton(): HTMLElement | undefined {
  return document.activeElement instanceof HTMLButtonElement ? document.activeElement : undefined;
}

/**
 * Where the keyboard's focus goes when what it was on closes or goes: the workspace's local draft,
 * its affix search and listing dialog, the row's manage-listing action and the import, which mounts
 * a new workspace.
 */
export function useFocusReturns<Tab extends string>({ tab, setTab, focusImport, openDraft, closeDraft, draftItem }: FocusReturnInputs<Tab>): FocusReturns<Tab> {
  const table = useRef<InventoryTableHandle>(null);
  const importButton = useRef<HTMLButtonElement>(null);
  const chosenWithFocus = useRef(false);
  const draftOpener = useRef<HTMLElement>(undefined);
  const tabButtons = useRef(new Map<Tab, HTMLButtonElement>());
  const focusTab = useRef<Tab>(undefined);
  const view = useView();

  useLayoutEffect(() => {
    if (focusImport) importButton.current?.focus({ preventScroll: true });
    // Once, as the imported realm's workspace mounts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useLayoutEffect(() => {
    if (focusTab.current !== tab) return;
    focusTab.current = undefined;
    const button = tabButtons.current.get(tab);
    if (!button) return;
    // The row's action that asked for the tab went with its table: the tab's button takes the focus,
    // and the view goes to it wherever the table had left it.
    button.focus({ preventScroll: true });
    view.bringIntoSight(button, "whole");
  }, [tab, view]);

  const tabButton = useCallback(
    (name: Tab) => (button: HTMLButtonElement | null) => {
      if (button) tabButtons.current.set(name, button);
      else tabButtons.current.delete(name);
    },
    [],
  );

  return {
    table,
    importButton,
    fileChosen() {
      chosenWithFocus.current = importButton.current !== null && document.activeElement === importButton.current;
    },
    chosenWithFocus: () => chosenWithFocus.current,
    tabButton,
    showTab(name) {
      focusTab.current = name;
      setTab(name);
    },
    openDraft(item) {
      draftOpener.current = focusedButton();
      openDraft(item);
    },
    dismissDraft() {
      const opener = draftOpener.current;
      draftOpener.current = undefined;
      closeDraft();
      if (opener?.isConnected) opener.focus({ preventScroll: true });
      else if (draftItem) table.current?.focusRow(draftItem.id, "review");
    },
    toRowAction: (item, action) => table.current?.focusRow(item.id, action) ?? false,
  };
}
