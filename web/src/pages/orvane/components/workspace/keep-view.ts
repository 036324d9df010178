import { useLayoutEffect, type RefObject } from "react";

/** Moves of less than this are rounding, not layout. */
const MOVE_PX = 0.5;
/** How deep the search for the element nearest the view's top goes below the root. */
const ANCHOR_DEPTH_MAX = 12;
/** What a person presses or types into: the element the view is kept on while it is in sight. */
const CONTROL = "button, input, select, textarea, summary, a[href], label, [tabindex]";

const documentTop = (element: Element) => element.getBoundingClientRect().top + window.scrollY;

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

interface Mark {
  element: Element;
  top: number;
}

/**
 * Keeps the view on what the person was looking at while the page's layout changes: the control they
 * last pressed or focused while it is in sight, else the element nearest the view's top. Whatever
 * grows or shrinks above it (an error or a panel coming, a row window measuring its rows) scrolls the
 * window by as much, in the frame that lays it out, so nothing in sight moves. WebKitGTK anchors no
 * scrolling and the page turns the browsers' own anchoring off, so that both engines keep the view
 * alike. Where the page gets shorter than the view reaches, the spacer at its end keeps its height
 * until the person scrolls back, so the view is not pulled up either.
 */
class ViewKeeper {
  private marks: Mark[] = [];
  private pressed: Element | undefined;
  private scrolledTo = window.scrollY;

  constructor(
    private readonly root: HTMLElement,
    private readonly spacer: HTMLElement,
  ) {}

  /** After the person or the page scrolled: the view is kept on what is now in sight. */
  scrolled(): void {
    // A page that got shorter than the view reached pulls the view up with it, and the browser tells
    // of that as of a scroll: the view goes back.
    const end = document.documentElement.scrollHeight - window.innerHeight;
    const pulled = this.scrolledTo > end + MOVE_PX && window.scrollY >= end - MOVE_PX;
    this.hold(pulled ? this.scrolledTo : window.scrollY);
    if (!pulled) this.shrinkSpacer();
    this.mark();
  }

  /** The person pressed or focused a control: the view is kept on it. */
  chose(target: EventTarget | null): void {
    if (!(target instanceof Element) || !this.root.contains(target)) return;
    this.hold(window.scrollY);
    this.pressed = target.closest(CONTROL) ?? target;
    this.mark();
  }

  /** The layout changed: the window scrolls by what moved the element the view is kept on. */
  laidOut(): void {
    // The person's scrolls were told before the layout: a view moved since was pulled up by a page
    // that got shorter than it reached, and goes back.
    this.hold(this.scrolledTo);
    this.mark();
  }

  private mark(): void {
    const anchor = this.pressed?.isConnected && inSight(this.pressed) && !pinned(this.pressed, this.root) ? this.pressed : nearestTop(this.root);
    this.marks = [];
    for (let at = anchor; at && at !== this.root; at = at.parentElement ?? undefined) this.marks.push({ element: at, top: documentTop(at) });
    this.scrolledTo = window.scrollY;
  }

  /**
   * Scrolls by what moved the kept element (or its nearest ancestor still in the page) since it was
   * marked, from the given scroll position.
   */
  private hold(from: number): void {
    const kept = this.marks.find((mark) => mark.element.isConnected);
    const moved = kept ? documentTop(kept.element) - kept.top : 0;
    const target = from + moved;
    if (Math.abs(target - window.scrollY) >= MOVE_PX) {
      if (target + window.innerHeight > document.documentElement.scrollHeight)
        this.growSpacer(target + window.innerHeight - document.documentElement.scrollHeight);
      window.scrollTo({ top: target, behavior: "instant" });
    }
  }

  private growSpacer(by: number): void {
    this.spacer.style.height = `${this.spacer.offsetHeight + by}px`;
  }

  /** The spacer gives back what the person scrolled up past, never more than it holds. */
  private shrinkSpacer(): void {
    const height = this.spacer.offsetHeight;
    if (height === 0) return;
    const spare = documentTop(this.spacer) + height - (window.scrollY + window.innerHeight);
    if (spare >= MOVE_PX) this.spacer.style.height = `${Math.max(0, height - spare)}px`;
  }
}

/**
 * Keeps the view still for the page below the root while its layout changes (see `ViewKeeper`);
 * the spacer is an empty element at the root's end.
 */
export function useKeptView(root: RefObject<HTMLElement | null>, spacer: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = root.current;
    const end = spacer.current;
    if (!element || !end || typeof ResizeObserver === "undefined") return;
    const keeper = new ViewKeeper(element, end);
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
    const chose = (event: Event) => keeper.chose(event.target);
    window.addEventListener("scroll", scrolled, { passive: true });
    window.addEventListener("resize", scrolled);
    element.addEventListener("pointerdown", chose, { capture: true, passive: true });
    element.addEventListener("focusin", chose, { capture: true });
    keeper.laidOut();
    return () => {
      sized.disconnect();
      sections.disconnect();
      window.removeEventListener("scroll", scrolled);
      window.removeEventListener("resize", scrolled);
      element.removeEventListener("pointerdown", chose, { capture: true });
      element.removeEventListener("focusin", chose, { capture: true });
    };
  }, [root, spacer]);
}
