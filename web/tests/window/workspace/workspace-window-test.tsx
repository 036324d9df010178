// The workspace in the real window at each of the style sheet's widths. The window's own frame holds
// the workspace in a frame of its own (a frame without the host's bridge, so the page runs in local
// mode), loads the samples and prices an item through it, then narrows the frame step by step; at
// each width it checks that nothing sticks out and asks the window host for a picture of the screen.
// The same for the affix search, the price result and the local draft over it; then for the listing
// dialog and the listing queue of the workspace in live mode over a fixed ledger, and for the
// connection panel in its three phases, over a fake connection.
import "../../../src/i18n";
import "../../../src/pages/orvane/orvane-styles";
import { createRoot } from "react-dom/client";
import { invoke, isInsideHost } from "../../../src/host/host";
import { ManualConnection } from "../../../src/pages/orvane/components/workspace/ManualConnection";
import { INITIAL_VIEW, type ManualView } from "../../../src/pages/orvane/lib/connection/manual-core";
import { OrvanePage } from "../../../src/pages/orvane/OrvanePage";
import { LiveWorkspace, closestListingPrices, liveRepository } from "./live-workspace";

const WIDTHS = [1100, 900, 560, 520];
const WORKSPACE_QUERY = "?workspace";
const CONNECTION_QUERY = "?connection";
const LIVE_QUERY = "?live";
/** The live workspace while a market cooldown counts down. */
const LIVE_COOLDOWN_QUERY = "?live-cooldown";
/** The live workspace whose checks are answered with closest-listing estimates. */
const LIVE_MARKET_QUERY = "?live-market";
/** The live workspace while its connection shows a failure. */
const LIVE_CONNECTION_ERROR_QUERY = "?live-connection-error";
const COOLDOWN_MS = 30_000;

const idle = async () => undefined;
const fakeConnection = { signIn: idle, openSignIn: idle, finishSignIn: idle, refresh: idle, select: () => undefined, signOut: () => undefined };
const realm = { ownerId: "user-1", account: "Northwind", seasonId: "14", ladder: false, hardcore: true, origin: "live" as const };
const PHASES: ManualView[] = [
  { ...INITIAL_VIEW, requests: { auth: 2, stash: 1, market: 0, listing: 0 } },
  { ...INITIAL_VIEW, phase: "waiting", busy: true, error: "notReady", requests: { auth: 4, stash: 1, market: 0, listing: 0 } },
  {
    ...INITIAL_VIEW,
    phase: "connected",
    username: "Trader",
    accounts: ["Northwind", "Southwind"],
    realm,
    cooldownUntil: Date.now() + 3_600_000,
    error: "cooldown",
    requests: { auth: 5, stash: 3, market: 12, listing: 1 },
  },
];

function ConnectionPhases() {
  return (
    <main className="orvane-app">
      <div className="ov-content">
        {PHASES.map((state) => (
          <ManualConnection key={state.phase} connection={fakeConnection} state={state} />
        ))}
      </div>
    </main>
  );
}

/** Polls for at most twenty seconds. */
async function waitFor<T>(find: () => T | null | undefined): Promise<T | null> {
  for (let attempt = 0; attempt < 200; attempt += 1) {
    const found = find();
    if (found) return found;
    await new Promise((done) => setTimeout(done, 100));
  }
  return null;
}

let beside: HTMLElement;
const painted = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));

function button(within: ParentNode, text: string): HTMLButtonElement | null {
  return (
    [...within.querySelectorAll("button")].find((candidate) => candidate.textContent === text && candidate.getAttribute("aria-disabled") !== "true") ?? null
  );
}

/** Elements of the workspace that stick out to the right of its frame. */
function overflowing(document: Document): string[] {
  const width = document.documentElement.clientWidth;
  return [...document.querySelectorAll(".orvane-app *")]
    .filter((element) => !element.closest(".ov-sr-only, .ov-table-wrap, .ov-table-rail") && element.getBoundingClientRect().right > width + 1)
    .map((element) => `${element.tagName}.${element.className}`);
}

async function prepare(frame: HTMLIFrameElement): Promise<string[]> {
  const document = await waitFor(() => frame.contentDocument?.querySelector("main.orvane-app")?.ownerDocument);
  if (!document) return ["the workspace did not start"];
  const lastSnapshot = () => document.querySelector(".ov-realm > span:last-child")?.textContent ?? "";
  for (const label of ["Load sample stash", "Next sample snapshot", "Next sample snapshot"]) {
    const next = await waitFor(() => button(document, label));
    if (!next) return [`no button ${label}: ${document.querySelector(".ov-error")?.textContent ?? "no error"}`];
    const before = lastSnapshot();
    next.click();
    if (!(await waitFor(() => lastSnapshot() !== before)))
      return [`${label} loaded nothing: ${document.querySelector(".ov-error")?.textContent ?? "no error"}`];
  }
  const check = await waitFor(() => document.querySelector<HTMLButtonElement>('button[aria-label="Price check Sacred Totem"]:not([aria-disabled="true"])'));
  if (!check) return ["no price check"];
  check.click();
  if (!(await waitFor(() => document.querySelector('button.ov-metric:not([aria-disabled="true"])')))) return ["the check raised no alert"];
  return [];
}

interface PictureOptions {
  /** A dialog that must stay inside the frame at every width. */
  dialog?: HTMLElement;
  /** A part of the page brought into view after each change of width. */
  scrollTo?: HTMLElement;
}

/**
 * The window beside the frame, naming the frame's width. Moved with each width, it is painted anew,
 * so that nothing the wider frame painted there stays in the picture.
 */
function besideFrame(): HTMLElement {
  const beside = document.createElement("div");
  Object.assign(beside.style, {
    position: "fixed",
    top: "0",
    right: "0",
    bottom: "0",
    background: "#000",
    color: "#9ba79c",
    font: "12px sans-serif",
    padding: "8px",
  });
  document.body.append(beside);
  return beside;
}

/** Narrows the frame through the widths, checking each (and that a dialog stays inside it) and taking its picture. */
async function picture(frame: HTMLIFrameElement, name: string, { dialog, scrollTo }: PictureOptions = {}): Promise<string[]> {
  const failures: string[] = [];
  for (const width of WIDTHS) {
    frame.style.width = `${width}px`;
    beside.style.left = `${width}px`;
    beside.textContent = `${width} px`;
    await painted();
    scrollTo?.scrollIntoView();
    await painted();
    const out = overflowing(frame.contentDocument!);
    if (out.length > 0) failures.push(`${name} at ${width} px: ${out.join(", ")}`);
    const box = dialog?.getBoundingClientRect();
    if (box && (box.left < 0 || box.top < 0 || box.right > width || box.bottom > frame.clientHeight)) failures.push(`${name} outside the frame at ${width} px`);
    await invoke("test_shot", { name: `${name}-${width}-window` });
  }
  frame.style.width = `${WIDTHS[0]}px`;
  beside.style.left = `${WIDTHS[0]}px`;
  return failures;
}

const openDialog = (page: Document) => waitFor(() => page.querySelector<HTMLElement>('[role="dialog"]'));
const closed = (page: Document) => waitFor(() => (page.querySelector('[role="dialog"]') ? null : true));

/** The live workspace: the listing dialog from a row, then the queue panel its listing fills. */
async function live(frame: HTMLIFrameElement): Promise<string[]> {
  frame.src = `orvane.html${LIVE_QUERY}`;
  const page = await waitFor(() => {
    const loaded = frame.contentDocument;
    return loaded?.location.search === LIVE_QUERY && loaded.querySelector(".ov-source-status") ? loaded : null;
  });
  if (!page) return ["the live workspace did not start"];
  const failures: string[] = [];
  // The balances stand below the tabs, which come in the frames after the status.
  const balance = (await waitFor(() => page.querySelector(".ov-balances strong")))?.textContent;
  if (balance !== "125,000") failures.push(`the balance reads ${balance}`);
  const row = [...page.querySelectorAll("tbody tr")].find((candidate) => candidate.textContent?.includes("Harlequin Crest"));
  if (row) button(row, "Review listing")?.click();
  const dialog = await openDialog(page);
  if (!dialog) return [...failures, "the listing dialog did not open"];
  failures.push(...(await picture(frame, "listing-dialog", { dialog })));
  button(dialog, "Queue listing")?.click();
  if (!(await closed(page))) return [...failures, "the listing dialog did not close"];
  const queue = await waitFor(() => page.querySelector<HTMLElement>(".ov-listing-queue"));
  if (!queue) return [...failures, "the listing queue did not show"];
  failures.push(...(await picture(frame, "listing-queue", { scrollTo: queue })));
  return failures;
}

async function run(): Promise<string[]> {
  document.body.style.margin = "0";
  document.body.style.background = "#101211";
  const frame = document.createElement("iframe");
  frame.src = `orvane.html${WORKSPACE_QUERY}`;
  frame.title = "workspace";
  Object.assign(frame.style, { border: "0", display: "block", height: "100vh", width: `${WIDTHS[0]}px` });
  document.body.append(frame);
  beside = besideFrame();
  const failures = await prepare(frame);
  if (failures.length > 0) return failures;
  failures.push(...(await picture(frame, "workspace")));
  const page = frame.contentDocument!;
  page.querySelector<HTMLButtonElement>('button[aria-label="Price check Rare ring"]')?.click();
  const affixes = await openDialog(page);
  if (!affixes) return [...failures, "the affix search did not open"];
  failures.push(...(await picture(frame, "affix-dialog", { dialog: affixes })));
  button(affixes, "Cancel")?.click();
  if (!(await closed(page))) failures.push("the affix search did not close");
  page.querySelector<HTMLButtonElement>('button[aria-label="View saved price check for Sacred Totem"]')?.click();
  const result = await openDialog(page);
  if (!result) return [...failures, "the price result did not open"];
  failures.push(...(await picture(frame, "price-result", { dialog: result })));
  result.querySelector<HTMLButtonElement>('button[aria-label="Close preview"]')?.click();
  if (!(await closed(page))) failures.push("the price result did not close");
  // The alerts open from their count.
  page.querySelector<HTMLButtonElement>('button.ov-metric:not([aria-disabled="true"])')?.click();
  (await waitFor(() => button(page, "Review Sacred Totem")))?.click();
  const draft = await waitFor(() => page.querySelector<HTMLElement>(".ov-draft"));
  if (!draft) return [...failures, "the local draft did not open"];
  failures.push(...(await picture(frame, "draft", { scrollTo: draft })));
  failures.push(...(await live(frame)));
  frame.src = `orvane.html${CONNECTION_QUERY}`;
  if (!(await waitFor(() => (frame.contentDocument?.querySelectorAll(".ov-connection").length === PHASES.length ? true : null)))) {
    return [...failures, "the connection panels did not show"];
  }
  failures.push(...(await picture(frame, "connection")));
  const connected = [...frame.contentDocument!.querySelectorAll<HTMLElement>(".ov-connection")].at(-1);
  failures.push(...(await picture(frame, "connection-connected", { scrollTo: connected })));
  return failures;
}

if (window.location.search === WORKSPACE_QUERY) {
  createRoot(document.getElementById("root")!).render(<OrvanePage />);
} else if (window.location.search === CONNECTION_QUERY) {
  createRoot(document.getElementById("root")!).render(<ConnectionPhases />);
} else if (window.location.search === LIVE_QUERY) {
  void liveRepository().then((repository) => createRoot(document.getElementById("root")!).render(<LiveWorkspace repository={repository} />));
} else if (window.location.search === LIVE_COOLDOWN_QUERY) {
  const until = Date.now() + COOLDOWN_MS;
  void liveRepository().then((repository) =>
    createRoot(document.getElementById("root")!).render(<LiveWorkspace repository={repository} marketCooldownUntil={until} />),
  );
} else if (window.location.search === LIVE_MARKET_QUERY) {
  void liveRepository().then((repository) =>
    createRoot(document.getElementById("root")!).render(<LiveWorkspace repository={repository} provider={closestListingPrices} />),
  );
} else if (window.location.search === LIVE_CONNECTION_ERROR_QUERY) {
  void liveRepository().then((repository) =>
    createRoot(document.getElementById("root")!).render(<LiveWorkspace repository={repository} connectionError="requestFailed" />),
  );
} else if (isInsideHost()) {
  void run().then((failures) => invoke("test_report", { failures }));
}
