import { useEffect, type RefObject } from "react";

/** What can take the keyboard's focus (none of the page's own controls is ordered by tabindex). */
const FOCUSABLE = "button, input, select, textarea, summary, a[href], [tabindex]";

const focused = () => (document.activeElement instanceof HTMLElement ? document.activeElement : undefined);

/**
 * Whether the focus may rest on the element: it is in the page, enabled and in the tab order. A
 * control that opens a popup when focused (an item's inspection trigger) is no place to put it.
 */
function restingPlace(element: Element): boolean {
  return (
    element instanceof HTMLElement && element.isConnected && !element.matches(":disabled") && element.tabIndex >= 0 && !element.hasAttribute("aria-haspopup")
  );
}

/**
 * What came of focusing an element: it took the focus; it could not (no resting place, or not
 * shown); or something else holds the focus and gave it no chance (a modal dialog keeps it inside).
 */
type Attempt = "taken" | "refused" | "held";

function attempt(element: Element): Attempt {
  if (!(element instanceof HTMLElement) || !restingPlace(element)) return "refused";
  // The focus moves; the view stays where the person has it.
  element.focus({ preventScroll: true });
  const now = focused();
  if (now === element) return "taken";
  return now === undefined || now === document.body ? "refused" : "held";
}

interface Neighbour {
  element: HTMLElement;
  /** The closest container of the control that holds it. */
  container: Element;
}

/**
 * Focuses the control's nearest neighbour: within its closest container that holds one, the first
 * after it, else the nearest before it. Only containers below `limit` are searched, when it is given.
 * Answers the neighbour, undefined when there is none, or "held" when something else holds the focus.
 */
function focusNeighbour(control: HTMLElement, limit?: Element): Neighbour | "held" | undefined {
  for (let container = control.parentElement; container && container !== limit; container = container.parentElement) {
    const candidates = [...container.querySelectorAll(FOCUSABLE)].filter((candidate) => candidate !== control);
    const after = candidates.filter((candidate) => control.compareDocumentPosition(candidate) & Node.DOCUMENT_POSITION_FOLLOWING);
    const before = candidates.filter((candidate) => control.compareDocumentPosition(candidate) & Node.DOCUMENT_POSITION_PRECEDING).reverse();
    for (const candidate of [...after, ...before]) {
      const result = attempt(candidate);
      if (result === "held") return "held";
      if (result === "taken") return { element: candidate as HTMLElement, container };
    }
  }
  return undefined;
}

/** The control the focus is kept for while it cannot take it, and where the focus waits meanwhile. */
interface Keeping {
  control: HTMLElement;
  waiting: Neighbour | undefined;
  stop(): void;
}

let keeping: Keeping | undefined;

/**
 * Gives the control the focus. While it cannot take it (disabled while an operation runs, or for
 * good), the focus waits on its nearest neighbour and comes back to the control once it can, unless
 * the user has moved it meanwhile; a nearer neighbour that becomes enabled in between takes it.
 */
export function keepFocus(control: HTMLElement): void {
  keeping?.stop();
  if (attempt(control) !== "refused") return;
  // The focus moves made here are not the user's.
  let moving = false;
  const own = <T>(move: () => T): T => {
    moving = true;
    try {
      return move();
    } finally {
      moving = false;
    }
  };
  const observer = new MutationObserver(() => follow());
  const moved = () => {
    if (!moving) current.stop();
  };
  const current: Keeping = {
    control,
    waiting: undefined,
    stop() {
      observer.disconnect();
      document.removeEventListener("focusin", moved, true);
      if (keeping === current) keeping = undefined;
    },
  };
  const follow = () => {
    const now = focused();
    const lost = now === undefined || now === document.body;
    if (!control.isConnected || !(lost || now === current.waiting?.element)) return current.stop();
    if (restingPlace(control)) {
      current.stop();
      control.focus({ preventScroll: true });
      return;
    }
    // Where the focus waits, only a nearer neighbour takes it; once lost, any.
    const nearer = own(() => focusNeighbour(control, lost ? undefined : current.waiting?.container));
    if (nearer === "held") current.stop();
    else if (nearer) current.waiting = nearer;
  };
  const waiting = own(() => focusNeighbour(control));
  if (waiting === "held") return;
  current.waiting = waiting;
  keeping = current;
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["disabled"] });
  document.addEventListener("focusin", moved, true);
}

/** Whether the focus is on the control, or waits for it. */
export function focusIsWith(control: HTMLElement | null): boolean {
  return control !== null && (focused() === control || keeping?.control === control);
}

/**
 * Within the root, a control that loses the focus because it became disabled (a button pressed that
 * starts an operation) keeps it: the browser would hand it to the document, and the next Tab would
 * start again at the top of the page.
 */
export function useKeptFocus(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    const lost = (event: FocusEvent) => {
      const control = event.target;
      if (event.relatedTarget !== null || !(control instanceof HTMLElement)) return;
      // The browser takes the focus away from a disabled control as it dispatches the event.
      queueMicrotask(() => {
        const now = focused();
        if (control.isConnected && control.matches(":disabled") && (now === undefined || now === document.body)) keepFocus(control);
      });
    };
    element.addEventListener("focusout", lost);
    return () => element.removeEventListener("focusout", lost);
  }, [root]);
}
