/** A text matcher for what a person reads: an element's whole text, also where outside texts stand in elements of their own. */
import type { MatcherFunction } from "@testing-library/react";

export function shownText(text: string | RegExp): MatcherFunction {
  const reads = (element: Element | null) => {
    const shown = element?.textContent ?? "";
    return typeof text === "string" ? shown === text : text.test(shown);
  };
  // The innermost element that holds the whole text.
  return (_content, element) => reads(element) && ![...(element?.children ?? [])].some(reads);
}
