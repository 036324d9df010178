/** The test build's own commands: the stand-in's control server, pictures and the verdict. */
import { invoke } from "../../../src/host/host";

export function standin<T = unknown>(method: "GET" | "POST", path: string, body?: unknown): Promise<T> {
  return invoke<T>("test_standin", body === undefined ? { method, path } : { method, path, body });
}

/** A moment for the window to paint the page's last change. */
const PAINT_WAIT_MS = 500;

/** Saves a picture of the screen under name when the test takes pictures, with focus scrolled into view. */
export async function screenshot(name: string, focus?: Element | null): Promise<void> {
  focus?.scrollIntoView({ block: "start" });
  await new Promise((resolve) => setTimeout(resolve, PAINT_WAIT_MS));
  await invoke("test_screenshot", { name });
}

export const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

/** Resolves as the frame after the next one starts: by then the next, which holds the page's last change, is composited. */
async function frameAfterNext(): Promise<void> {
  await nextFrame();
  await nextFrame();
}

/** What the window paints in a box of the viewport: a digest of its pixels and the brightness of each of its columns. */
export interface PaintedRegion {
  digest: string;
  columns: number[];
}

/**
 * Saves a picture of the screen under name and answers what is painted where area (a box of the
 * viewport, measured once the window had its moment to paint) stands on the screen: two digests
 * differ when the window painted a change there. The web view fills the window, so the viewport
 * starts at the window's corner, which screenX and screenY give where no window manager frames it
 * (the roads that read the screen run without one).
 */
export async function paintedRegion(name: string, area: () => DOMRect): Promise<PaintedRegion> {
  await frameAfterNext();
  await new Promise((resolve) => setTimeout(resolve, PAINT_WAIT_MS));
  const box = area();
  const region = { left: Math.ceil(screenX + box.left), top: Math.ceil(screenY + box.top), width: Math.floor(box.width), height: Math.floor(box.height) };
  const answer = await invoke<{ region: string; columns: number[] } | null>("test_screenshot", { name, region });
  if (!answer) throw new Error("this test takes no pictures");
  return { digest: answer.region, columns: answer.columns };
}

export async function paintedDigest(name: string, area: () => DOMRect): Promise<string> {
  return (await paintedRegion(name, area)).digest;
}

/**
 * Turns the mouse wheel down clicks times over the middle of the viewport, as real input: WebKit
 * scrolls the page off its thread then, as for a person's wheel, which a scroll by script never does.
 * Like paintedRegion, it takes the window's corner from screenX and screenY: without a window manager.
 */
export async function wheelDown(clicks: number): Promise<void> {
  await invoke("test_wheel", { x: Math.round(screenX + innerWidth / 2), y: Math.round(screenY + innerHeight / 2), clicks });
}

/** How long a control may take to stand still (laid out, scrolled to) before the person aims at it. */
const AIM_WAIT_MS = 5_000;

const sameBox = (a: DOMRect, b: DOMRect) => a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;

/**
 * Presses the first mouse button over the middle of element, as real input: the pointer moves there
 * on the screen and clicks, so that the page gets a person's pointer events and the window manager
 * sees the click. The point is given in the program's window, wherever the window manager put it
 * (the page cannot learn where: WebKitGTK's screenX names the frame's corner); the window's size,
 * which the click answers, must be the viewport's, else the web view does not fill it and the point
 * is not the one aimed at. The person aims once the element stands still for a frame, and only at
 * an element that is on top there.
 */
export async function click(element: Element): Promise<void> {
  let box = element.getBoundingClientRect();
  const end = performance.now() + AIM_WAIT_MS;
  for (;;) {
    await nextFrame();
    const now = element.getBoundingClientRect();
    if (sameBox(now, box)) break;
    if (performance.now() > end) throw new Error(`${element.outerHTML.slice(0, 80)} did not stand still to be clicked`);
    box = now;
  }
  const x = box.left + box.width / 2;
  const y = box.top + box.height / 2;
  const top = document.elementFromPoint(x, y);
  if (!top || !element.contains(top)) throw new Error(`${top?.outerHTML.slice(0, 80)} covers ${element.outerHTML.slice(0, 80)} at ${x}, ${y}`);
  const scale = devicePixelRatio;
  const client = await invoke<{ width: number; height: number }>("test_click", { x: Math.round(x * scale), y: Math.round(y * scale) });
  const viewport = { width: Math.round(innerWidth * scale), height: Math.round(innerHeight * scale) };
  if (client.width !== viewport.width || client.height !== viewport.height)
    throw new Error(`a viewport of ${viewport.width} × ${viewport.height} px in a window of ${client.width} × ${client.height} px`);
}

/** The road's verdict, with a benchmark's figures when there are any. */
export function report(failures: readonly string[], figures?: unknown): Promise<unknown> {
  return invoke("test_report", figures === undefined ? { failures } : { failures, figures });
}

/** The verdict of a road that passed and whose launch must now end as a crash ends it, at once. */
export function askToBeKilled(): Promise<unknown> {
  return invoke("test_report", { failures: [], kill: true });
}

/** One request the stand-in received. */
export interface Received {
  route: string;
  method: string;
  path: string;
  query: [string, string][];
  body: string;
}

export const received = () => standin<Received[]>("GET", "/record");
/** How many requests of route the stand-in received. */
export const receivedCount = async (route: string) => (await received()).filter((entry) => entry.route === route).length;
export const duplicates = () => standin<unknown[]>("GET", "/duplicates");
