/** Whether the control is marked unavailable: it keeps its place in the tab order and refuses its action. */
export function unavailable(control: Element): boolean {
  return control.getAttribute("aria-disabled") === "true";
}
