import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { affixSearchOptions, defaultAffixSearch } from "../../lib/rolls/affix-search";
import { item } from "../../testing/ledger-fixtures";
import { shownText } from "../../testing/shown-text";
import type { InventoryItem } from "../../lib/ledger/types";
import { AffixSearchDialog, type AffixSearchDialogProps } from "./AffixSearchDialog";
import { unavailable } from "../../testing/unavailable";

const BASE_ONLY = "No affixes selected: search this exact base and quality only.";
const NO_OPTIONS = "No supported affixes are available in this saved item.";

function rare(lines: [string, number[]][]): InventoryItem {
  return item({
    name: "Storm Loop",
    baseCode: "rin",
    attributes: { quality: "rare", modifiers: [] },
    raw: { modifiers: lines.map(([name, values], index) => ({ name, values, label: name, priority: 100 - index })) },
  });
}

const RING = rare([
  ["item_fastercastrate", [10]],
  ["strength", [15]],
  ["maxhp", [30]],
  ["dexterity", [5]],
  ["maxmana", [12]],
]);
const OPTIONS = affixSearchOptions(RING);
const option = (index: number) => {
  const found = OPTIONS[index];
  if (!found) throw new Error(`fixture has no option ${index}`);
  return found;
};

function show(props: Partial<AffixSearchDialogProps> = {}) {
  const onSubmit = vi.fn();
  const onClose = vi.fn();
  render(<AffixSearchDialog item={RING} onSubmit={onSubmit} onClose={onClose} {...props} />);
  return { onSubmit, onClose };
}

// By its label's text, not by role and accessible name: jsdom computes an accessible name of every
// checkbox for each lookup by name, which makes this file's clicks take seconds on a busy machine.
const box = (index: number) =>
  screen.getByLabelText(new RegExp(option(index).label.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")), { selector: "input[type=checkbox]" }) as HTMLInputElement;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("AffixSearchDialog", () => {
  it("starts from the recommended affixes and shows each option with the item's values", () => {
    show();
    expect(screen.getByRole("heading", { name: "Choose search affixes: Storm Loop" })).toBeTruthy();
    expect(screen.getByText("3 / 3 selected")).toBeTruthy();
    expect(screen.getAllByText("Recommended")).toHaveLength(3);
    expect(screen.getByText(shownText("Your values: 30"))).toBeTruthy();
    OPTIONS.forEach((option, index) => expect(box(index).checked).toBe(option.recommended));
  });

  it("holds at most three affixes and submits them sorted in a validated record", () => {
    const { onSubmit } = show({ initialProfile: { version: 1, keys: [] } });
    expect(screen.getByText(BASE_ONLY)).toBeTruthy();
    fireEvent.click(box(1));
    fireEvent.click(box(0));
    fireEvent.click(box(2));
    expect(screen.getByText("3 / 3 selected")).toBeTruthy();
    expect(screen.queryByText(BASE_ONLY)).toBeNull();
    expect([unavailable(box(3)), unavailable(box(4))]).toEqual([true, true]);
    fireEvent.click(box(0));
    expect([unavailable(box(3)), unavailable(box(4))]).toEqual([false, false]);
    fireEvent.click(box(0));
    fireEvent.click(button("Check this search"));
    expect(onSubmit).toHaveBeenCalledWith({
      version: 1,
      keys: OPTIONS.slice(0, 3)
        .map((option) => option.key)
        .sort(),
    });
  });

  it("clears to a base-only search and brings the recommendation back", () => {
    const { onSubmit } = show();
    fireEvent.click(button("Clear affixes"));
    expect(screen.getByText("0 / 3 selected")).toBeTruthy();
    fireEvent.click(button("Check this search"));
    expect(onSubmit).toHaveBeenLastCalledWith({ version: 1, keys: [] });
    fireEvent.click(button("Use recommended"));
    fireEvent.click(button("Check this search"));
    expect(onSubmit).toHaveBeenLastCalledWith(defaultAffixSearch(RING));
  });

  it("replaces a starting profile that no longer fits the item with the recommended affixes", () => {
    show({ initialProfile: { version: 1, keys: [option(4).key, "item_gone"] } });
    OPTIONS.forEach((option, index) => expect(box(index).checked).toBe(option.recommended));
  });

  it("offers no option for an item without searchable affixes and submits a base-only search", () => {
    const onSubmit = vi.fn();
    render(<AffixSearchDialog item={rare([])} onSubmit={onSubmit} onClose={vi.fn()} />);
    expect(screen.getByText(NO_OPTIONS)).toBeTruthy();
    expect(screen.getByText(BASE_ONLY)).toBeTruthy();
    fireEvent.click(button("Check this search"));
    expect(onSubmit).toHaveBeenCalledWith({ version: 1, keys: [] });
  });

  it("during a cooldown blocks the submission but still closes", () => {
    const { onSubmit, onClose } = show({ cooldownSeconds: 12 });
    expect(screen.getByRole("status").textContent).toBe("Market checks available in 12 seconds.");
    expect(unavailable(button("Check this search"))).toBe(true);
    fireEvent.click(button("Check this search"));
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.click(button("Cancel"));
    fireEvent.click(button("Close preview"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("while pricing is blocked disables every choice control and the submission", () => {
    show({ disabled: true });
    const controls = [button("Use recommended"), button("Clear affixes"), button("Check this search"), ...OPTIONS.map((_, index) => box(index))];
    expect(controls.every((control) => unavailable(control))).toBe(true);
    expect(unavailable(button("Cancel"))).toBe(false);
  });
});
