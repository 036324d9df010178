// Prices of the corruption panel and its targets view: four decimal places at most, written for the interface language.
import { currentLocale } from "@/i18n";

const DECIMALS = 4;
const STEPS = 10 ** DECIMALS;

export function formatPrice(value: number): string {
  const rounded = Math.round(value * STEPS) / STEPS;
  return new Intl.NumberFormat(currentLocale(), { maximumFractionDigits: DECIMALS }).format(Number.isFinite(rounded) ? rounded : value);
}
