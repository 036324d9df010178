import { createContext, useContext, useEffect, useState, type RefObject } from "react";

/** Moves of less than this are rounding, not layout. */
const MOVE_PX = 0.5;
/** How deep the search for the element nearest the view's top goes below the root. */
const ANCHOR_DEPTH_MAX = 12;
/** What a person presses or types into: the element the view is kept on while it is in sight. */
const CONTROL = "button, input, select, textarea, summary, a[href], label, [tabindex]";

const documentTop = (element: Element) => element.getBoundingClientRect().top + window.scrollY;
const scrollWindow = (top: number) => window.scrollTo({ top, behavior: "instant" });

/** An element that stands still in the window while the page scrolls (the sticky selection bar). */
function pinned(element: Element, root: Element): boolean {
  for (let at: Element | null = element; at && at !== root; at = at.parentElement) {
    const { position } = getComputedStyle(at);
    if (position === "sticky" || position === "fixed") return true;
  }
  return false;
}

function inSight(element: Element): boolean {
  const box = element.getBoundingClientRect();
  return box.height > 0 && box.bottom > 0 && box.top < window.innerHeight;
}

/**
 * The element nearest the view's top, as the browsers that anchor scrolling choose it: the first
 * child in sight at each level, gone into while it starts above the view.
 */
function nearestTop(root: Element): Element | undefined {
  let chosen: Element | undefined;
  let level: Element = root;
  for (let depth = 0; depth < ANCHOR_DEPTH_MAX; depth += 1) {
    const child = [...level.children].find((candidate) => inSight(candidate) && !pinned(candidate, root));
    if (!child) break;
    chosen = child;
    if (child.getBoundingClientRect().top >= 0) break;
    level = child;
  }
  return chosen;
}

/**
 * How far the window scrolls to show the element: its top at the view's top for "start", and for
 * "whole" nothing if it is wholly in sight, else its bottom at the view's bottom, or its top at the
 * top where it is taller than the view or starts above it.
 */
function scrollToShow(element: Element, block: "start" | "whole"): number {
  const box = element.getBoundingClientRect();
  if (block === "start" || box.top < 0 || box.height > window.innerHeight) return box.top;
  return Math.max(0, box.bottom - window.innerHeight);
}

/**
 * The moves of the window that components ask for: the page's view keeper makes them its own, so
 * that it does not take them for the page pulling the view and undo them.
 */
export interface KeptView {
  /** Scrolls the window to show the element (see `scrollToShow`). */
  bringIntoSight(element: Element, block: "start" | "whole"): void;
  /** Where the view is, to go back to later. */
  position(): number;
  /** Back to where the view was. */
  goBack(top: number): void;
  /**
   * Keeps the view on the element, in sight or not, until the person scrolls or chooses another:
   * what changes below it (a tab's panel shown in another's place) leaves it where it stands.
   */
  keepOn(element: Element): void;
}

/** Outside a kept page (a component alone): the window scrolls as asked. */
const windowView: KeptView = {
  bringIntoSight: (element, block) => scrollWindow(window.scrollY + scrollToShow(element, block)),
  position: () => window.scrollY,
  goBack: scrollWindow,
  keepOn: () => undefined,
};

interface Mark {
  element: Element;
  top: number;
}

/**
 * Keeps the view on what the person was looking at while the page's layout changes: the control they
 * last pressed or focused while it is in sight, else the element nearest the view's top. Whatever
 * grows or shrinks above it (an error or a panel coming, a row window measuring its rows) scrolls the
 * window by as much, in the frame that lays it out, so nothing in sight moves. It is the only code
 * that scrolls the window but the person: a component that needs the window scrolled asks it
 * (`KeptView`). The browsers' own anchoring keeps the element nearest the view's top, never the
 * control the person pressed, and WebKitGTK has none unless asked: the page turns it off, so that
 * both engines keep the view alike. Where the page gets shorter than the view reaches, the root's
 * least height keeps the page as long as the view reached until the person scrolls back, so the view
 * is not pulled up either; it is set as the person presses or types, so that no layout of what they
 * did, however brief, pulls the view.
 */
class ViewKeeper implements KeptView {
  private marks: Mark[] = [];
  private pressed: Element | undefined;
  /** The element a component asked the view to be kept on, until the person scrolls or chooses. */
  private asked: Element | undefined;
  private scrolledTo = window.scrollY;
  /** The window's height when the view was marked: a scroll with another is the window's resizing. */
  private height = window.innerHeight;
  /** The root's least height the keeper set, in px; 0 for none. */
  private reach = 0;

  constructor(private readonly root: HTMLElement) {}

  /** After the person or the page scrolled: the view is kept on what is now in sight. */
  scrolled(): void {
    if (window.innerHeight !== this.height) return this.resized();
    // A page that got shorter than the view reached pulls the view up with it, and the browser tells
    // of that as of a scroll: the view goes back.
    const end = document.documentElement.scrollHeight - window.innerHeight;
    const pulled = this.scrolledTo > end + MOVE_PX && window.scrollY >= end - MOVE_PX;
    this.hold(pulled ? this.scrolledTo : window.scrollY);
    if (!pulled) {
      this.asked = undefined;
      this.giveBack();
    }
    this.mark();
  }

  /** A window of another size shows more or less of the page: never more than the page holds. */
  resized(): void {
    this.reachTo(0);
    this.hold(window.scrollY, false);
    this.mark();
  }

  /** The person pressed or focused a control: the view is kept on it. */
  chose(target: EventTarget | null): void {
    if (!(target instanceof Element) || !this.root.contains(target)) return;
    this.hold(window.scrollY);
    this.pressed = target.closest(CONTROL) ?? target;
    this.asked = undefined;
    this.mark();
    this.holdReach();
  }

  /** The person is about to change the page by a key: what it does cannot pull the view. */
  typing(): void {
    this.holdReach();
  }

  /** The layout changed: the window scrolls by what moved the element the view is kept on. */
  laidOut(): void {
    if (window.innerHeight !== this.height) return this.resized();
    // The person's scrolls were told before the layout: a view moved since was pulled up by a page
    // that got shorter than it reached, and goes back.
    this.hold(this.scrolledTo);
    this.mark();
  }

  bringIntoSight(element: Element, block: "start" | "whole"): void {
    this.moveTo(window.scrollY + scrollToShow(element, block), element);
  }

  position(): number {
    return window.scrollY;
  }

  goBack(top: number): void {
    this.moveTo(top, undefined);
  }

  keepOn(element: Element): void {
    if (!this.root.contains(element)) return;
    this.hold(window.scrollY);
    this.asked = element;
    this.mark();
  }

  /** A move asked for: the page shows as far as it reaches, and the view is kept from there. */
  private moveTo(top: number, kept: Element | undefined): void {
    this.reachTo(0);
    scrollWindow(top);
    this.pressed = kept;
    this.asked = undefined;
    this.mark();
  }

  private mark(): void {
    const anchor = this.asked?.isConnected
      ? this.asked
      : this.pressed?.isConnected && inSight(this.pressed) && !pinned(this.pressed, this.root)
        ? this.pressed
        : nearestTop(this.root);
    this.marks = [];
    for (let at = anchor; at && at !== this.root; at = at.parentElement ?? undefined) this.marks.push({ element: at, top: documentTop(at) });
    this.scrolledTo = window.scrollY;
    this.height = window.innerHeight;
  }

  /**
   * Scrolls by what moved the kept element (or its nearest ancestor still in the page) since it was
   * marked, from the given scroll position; beyond the page's end only where it may lengthen the page.
   */
  private hold(from: number, lengthen = true): void {
    const kept = this.marks.find((mark) => mark.element.isConnected);
    const moved = kept ? documentTop(kept.element) - kept.top : 0;
    const target = from + moved;
    if (Math.abs(target - window.scrollY) < MOVE_PX) return;
    if (lengthen && target + window.innerHeight > document.documentElement.scrollHeight) this.reachTo(this.bottomAt(target));
    scrollWindow(target);
  }

  /** The root's height that reaches the view's bottom with the window scrolled to the given top. */
  private bottomAt(top: number): number {
    return top + window.innerHeight - documentTop(this.root);
  }

  /** The page reaches at least the view's bottom, whatever the person's action shortens. */
  private holdReach(): void {
    if (this.reach < this.bottomAt(window.scrollY) - MOVE_PX) this.reachTo(this.bottomAt(window.scrollY));
  }

  /** What the page was kept long for goes as the person scrolls back above it. */
  private giveBack(): void {
    if (this.reach === 0) return;
    const bottom = this.bottomAt(window.scrollY);
    if (this.reach <= bottom + MOVE_PX) return;
    // Where the page's own content reaches further, the least height holds nothing any more.
    const holding = document.documentElement.scrollHeight <= documentTop(this.root) + this.reach + MOVE_PX;
    this.reachTo(holding ? bottom : 0);
  }

  private reachTo(height: number): void {
    if (height === this.reach) return;
    this.reach = height;
    this.root.style.minHeight = height > 0 ? `${height}px` : "";
  }
}

const KeptViewContext = createContext<KeptView>(windowView);

/** The page's kept view, for the components below its root. */
export const KeptViewProvider = KeptViewContext.Provider;

/** The window's moves a component asks for (see `KeptView`). */
export const useView = (): KeptView => useContext(KeptViewContext);

/**
 * Keeps the view still for the page below the root while its layout changes (see `ViewKeeper`), and
 * answers the moves its components ask for. The keeper starts after the page's first paint, and
 * measures only once the page is laid out: keeping the view forces no layout of its own.
 */
export function useKeptView(root: RefObject<HTMLElement | null>): KeptView {
  const [requests] = useState(() => {
    let keeper: ViewKeeper | undefined;
    const view: KeptView & { attach(next: ViewKeeper | undefined): void } = {
      attach: (next) => (keeper = next),
      bringIntoSight: (element, block) => (keeper ?? windowView).bringIntoSight(element, block),
      position: () => (keeper ?? windowView).position(),
      goBack: (top) => (keeper ?? windowView).goBack(top),
      keepOn: (element) => (keeper ?? windowView).keepOn(element),
    };
    return view;
  });
  useEffect(() => {
    const element = root.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const keeper = new ViewKeeper(element);
    requests.attach(keeper);
    const sized = new ResizeObserver(() => keeper.laidOut());
    // The root and the sections of its content: one that grows as another shrinks leaves the root's size alone.
    const observeSections = () => {
      sized.observe(element);
      for (const content of element.querySelectorAll(":scope > *, :scope > .ov-content > *")) sized.observe(content);
    };
    const sections = new MutationObserver(observeSections);
    observeSections();
    for (const content of [element, ...element.querySelectorAll(":scope > .ov-content")]) sections.observe(content, { childList: true });
    const scrolled = () => keeper.scrolled();
    const resized = () => keeper.resized();
    const chose = (event: Event) => keeper.chose(event.target);
    const typing = () => keeper.typing();
    window.addEventListener("scroll", scrolled, { passive: true });
    window.addEventListener("resize", resized);
    element.addEventListener("pointerdown", chose, { capture: true, passive: true });
    element.addEventListener("focusin", chose, { capture: true });
    element.addEventListener("keydown", typing, { capture: true, passive: true });
    return () => {
      requests.attach(undefined);
      sized.disconnect();
      sections.disconnect();
      window.removeEventListener("scroll", scrolled);
      window.removeEventListener("resize", resized);
      element.removeEventListener("pointerdown", chose, { capture: true });
      element.removeEventListener("focusin", chose, { capture: true });
      element.removeEventListener("keydown", typing, { capture: true });
      element.style.minHeight = "";
    };
  }, [root, requests]);
  return requests;
}
