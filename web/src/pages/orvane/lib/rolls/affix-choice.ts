import { affixSearchOptions, checkAffixSearch, defaultAffixSearch, type AffixSearchOption } from "./affix-search";
import { AFFIX_KEYS_MAX } from "../ledger/records/schema";
import type { AffixSearch, InventoryItem } from "../ledger/types";

/** What one option row of the affix-search dialog shows and allows. */
export interface AffixChoiceRow extends AffixSearchOption {
  checked: boolean;
  disabled: boolean;
}

/** The keys a dialog starts with: the given profile when it still fits the item, else the recommended ones. */
export function startingChoice(item: InventoryItem, initialProfile?: AffixSearch): string[] {
  const check = checkAffixSearch(item, initialProfile ?? defaultAffixSearch(item));
  return check.fits ? [...check.profile.keys] : recommendedChoice(item);
}

export function recommendedChoice(item: InventoryItem): string[] {
  return [...defaultAffixSearch(item).keys];
}

/** Ticking appends in tick order while below the limit; unticking removes the key. */
export function toggleChoice(choice: readonly string[], key: string): string[] {
  if (choice.includes(key)) return choice.filter((chosen) => chosen !== key);
  if (choice.length >= AFFIX_KEYS_MAX) return [...choice];
  return [...choice, key];
}

export function choiceRows(item: InventoryItem, choice: readonly string[], disabled: boolean): AffixChoiceRow[] {
  const full = choice.length >= AFFIX_KEYS_MAX;
  return affixSearchOptions(item).map((option) => {
    const checked = choice.includes(option.key);
    return { ...option, checked, disabled: disabled || (!checked && full) };
  });
}

export function canSubmitChoice(disabled: boolean, cooldownSeconds: number): boolean {
  return !disabled && !(cooldownSeconds > 0);
}

/** The validated record to submit, or null when the choice no longer fits the item. */
export function submittedSearch(item: InventoryItem, choice: readonly string[]): AffixSearch | null {
  const check = checkAffixSearch(item, { version: 1, keys: [...choice] });
  return check.fits ? check.profile : null;
}
