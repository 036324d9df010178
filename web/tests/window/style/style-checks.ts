// Computed styles of the fixture page where the sheet's order, weights and important flags decide
// the look. Runs in any engine: colours are compared through the engine's own serialisation.
import constants from "../../../../config/shared-constants.json";

type Expected = string | (() => string);

interface Check {
  name: string;
  selector: string;
  pseudo?: string;
  styles: Record<string, Expected>;
}

const SR_ONLY_CONTROL = {
  position: "absolute",
  width: "1px",
  height: "1px",
  "padding-top": "0px",
  "padding-left": "0px",
  "margin-top": "-1px",
  "margin-left": "-1px",
  clip: "rect(0px, 0px, 0px, 0px)",
  "white-space": "nowrap",
  "border-top-width": "0px",
};

// Chromium's own sheet clips form controls with an important overflow of its own, which outweighs
// every page rule; the control is hidden all the same.
const SR_ONLY = { ...SR_ONLY_CONTROL, overflow: "hidden" };

const FILTER_FIELD = {
  "background-color": "#131814",
  "border-top-width": "1px",
  "border-top-style": "solid",
  "border-top-color": "#465046",
  "border-top-left-radius": "5px",
  "padding-top": "9px",
  "padding-left": "11px",
  "min-width": "0px",
};

/** The host's window shows it before the page paints; the sheet's own background must be the same. */
const PAGE_BACKGROUND = constants.pageBackground;

const viewportHeight = () => `${window.innerHeight}px`;

const CHECKS: readonly Check[] = [
  {
    name: "theme variables",
    selector: "#page",
    styles: {
      "--ov-bg": PAGE_BACKGROUND,
      "--ov-surface": "#181c19",
      "--ov-border": "#303730",
      "--ov-text": "#e5e7dd",
      "--ov-muted": "#9ba79c",
      "--ov-gold": "#d3bb83",
      "--ov-green": "#a8cfaf",
    },
  },
  {
    name: "root",
    selector: "#page",
    styles: {
      "background-color": PAGE_BACKGROUND,
      color: "#e5e7dd",
      "font-size": "14px",
      "line-height": "21px",
      "min-height": viewportHeight,
      "color-scheme": "dark",
    },
  },
  { name: "body holding the root", selector: "body", styles: { "margin-top": "0px", "background-color": PAGE_BACKGROUND } },
  { name: "border box inside the root", selector: "#list-text", styles: { "box-sizing": "border-box" } },
  { name: "filter search field", selector: "#filter-search", styles: FILTER_FIELD },
  { name: "filter select", selector: "#filter-select", styles: FILTER_FIELD },
  {
    name: "filter field fills its label",
    selector: "#filter-search",
    styles: { width: () => getComputedStyle(document.querySelector("#search-label")!).width },
  },
  {
    name: "connection select keeps its look",
    selector: "#connection-select",
    styles: {
      "background-color": "#141b14",
      "border-top-color": "#526049",
      "border-top-left-radius": "6px",
      "padding-top": "8px",
      "padding-left": "8px",
      "min-height": "40px",
      "max-width": "250px",
    },
  },
  { name: "disabled button", selector: "#disabled-button", styles: { opacity: "0.4", cursor: "not-allowed" } },
  { name: "plain button", selector: "#plain-button", styles: { "background-color": "#242b25", "border-top-color": "#303730" } },
  { name: "primary button", selector: "#primary", styles: { "background-color": "#cfbf91", color: "#1c211a", "font-weight": "600" } },
  {
    name: "selected tab",
    selector: "#tab-active",
    styles: { color: "#e1d0a3", "border-bottom-color": "#d3bb83", "border-top-width": "0px", "border-bottom-width": "2px" },
  },
  { name: "other tab", selector: "#tab", styles: { color: "#9ba79c", "border-bottom-color": "rgba(0, 0, 0, 0)" } },
  { name: "page title", selector: "#title", styles: { "margin-top": "0px", "font-size": "20px" } },
  { name: "paragraph", selector: "#intro-text", styles: { "margin-bottom": "0px", color: "#9ba79c" } },
  { name: "section headline", selector: "#headline", styles: { "font-size": "32px", "font-weight": "400", "margin-top": "0px" } },
  { name: "section title headline", selector: "#dialog-headline", styles: { "font-size": "25px" } },
  { name: "important notice margin", selector: "#notice", styles: { "margin-top": "15px", "margin-bottom": "15px" } },
  { name: "important value warning margin", selector: "#value-warning", styles: { "margin-top": "10px", "margin-bottom": "10px" } },
  {
    name: "dialog carries the root",
    selector: "#dialog",
    styles: {
      "background-color": PAGE_BACKGROUND,
      "font-size": "14px",
      "--ov-gold": "#d3bb83",
      "min-height": "0px",
      position: "fixed",
      "z-index": "100",
      "overflow-y": "auto",
      width: () => `${Math.min(880, document.documentElement.clientWidth - 32)}px`,
    },
  },
  { name: "dialog paragraph", selector: "#dialog-paragraph", styles: { "margin-top": "16px", "margin-bottom": "16px" } },
  { name: "dialog sub-heading", selector: "#dialog-heading", styles: { "margin-top": "16px", "margin-bottom": "16px" } },
  { name: "backdrop", selector: "#backdrop", styles: { position: "fixed", "z-index": "90", "background-color": "#000b" } },
  { name: "hidden header text", selector: "#sr-header", styles: SR_ONLY },
  { name: "hidden header cell", selector: "#sr-cell", styles: SR_ONLY },
  { name: "hidden file input", selector: "#file-input", styles: SR_ONLY_CONTROL },
  { name: "hidden paragraph", selector: "#sr-paragraph", styles: SR_ONLY },
  { name: "closed toggle marker", selector: "#toggle-closed", pseudo: "::before", styles: { content: '"▸"', width: "20px" } },
  { name: "open toggle marker", selector: "#toggle-open", pseudo: "::before", styles: { content: '"▾"' } },
  {
    name: "median diamond",
    selector: "#median-marker",
    pseudo: "::before",
    styles: { width: "8px", height: "8px", "background-color": "#e7d096", transform: "matrix(0.707107, 0.707107, -0.707107, 0.707107, 0, 0)" },
  },
  {
    name: "pressed value point",
    selector: "#value-point",
    styles: { "outline-style": "solid", "outline-width": "2px", "outline-color": "#eee8d7", "outline-offset": "2px" },
  },
  {
    name: "inspection trigger outweighs the glyph",
    selector: "#glyph",
    styles: { width: "40px", height: "44px", color: "#d8c38f", "background-color": "#22251e", "background-image": "none", "border-top-color": "#4b483a" },
  },
  { name: "positive badge", selector: "#badge-success", styles: { "background-color": "#203024", color: "#afd0b3" } },
  { name: "review badge", selector: "#badge-review", styles: { "background-color": "#302a1e", color: "#d7c086" } },
  { name: "inspection frame", selector: "#inspection", styles: { position: "fixed", "z-index": "1000", "font-size": "13px", "background-color": "#0b0e0df7" } },
  { name: "footer under the queue shortcut", selector: "#footer", styles: { "padding-bottom": "72px" } },
  { name: "shortcut", selector: "#shortcut", styles: { position: "fixed", right: "20px", bottom: "20px", "z-index": "15" } },
];

let probe: HTMLElement | undefined;

/** The engine's own text for a colour, so that hex with alpha compares in any engine. */
function colourText(value: string): string {
  if (!probe) {
    probe = document.createElement("span");
    probe.hidden = true;
    document.body.append(probe);
  }
  probe.style.color = "";
  probe.style.color = value;
  return getComputedStyle(probe).color;
}

function normalise(property: string, value: string): string {
  const trimmed = value.trim();
  return /^#[0-9a-f]{3,8}$/i.test(trimmed) && !property.startsWith("--") ? colourText(trimmed) : trimmed;
}

function rounded(value: string): string {
  return value.replace(/-?\d+\.\d+/g, (n) => String(Math.round(Number(n) * 1000) / 1000));
}

function runChecks(checks: readonly Check[]): string[] {
  const failures: string[] = [];
  for (const check of checks) {
    const element = document.querySelector(check.selector);
    if (!element) {
      failures.push(`${check.name}: no element ${check.selector}`);
      continue;
    }
    const style = getComputedStyle(element, check.pseudo);
    for (const [property, expected] of Object.entries(check.styles)) {
      const want = normalise(property, typeof expected === "function" ? expected() : expected);
      const got = style.getPropertyValue(property).trim();
      if (rounded(got) !== rounded(want)) failures.push(`${check.name}: ${property} is ${got}, expected ${want}`);
    }
  }
  return failures;
}

/** Checks every case; the queue shortcut is taken away for a moment to see the footer lose its room. */
export function runStyleChecks(): string[] {
  const failures = runChecks(CHECKS);
  const backdrop = getComputedStyle(document.querySelector("#backdrop")!);
  if (backdrop.getPropertyValue("backdrop-filter") !== "blur(4px)" && backdrop.getPropertyValue("-webkit-backdrop-filter") !== "blur(4px)") {
    failures.push("backdrop: no blur");
  }
  const shortcut = document.querySelector("#shortcut")!;
  const parent = shortcut.parentElement!;
  shortcut.remove();
  failures.push(...runChecks([{ name: "footer without the shortcut", selector: "#footer", styles: { "padding-bottom": "0px" } }]));
  parent.append(shortcut);
  return failures;
}
