import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/** Joins class names; of two utility classes of the same kind only the last remains. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
