/** The test build's own commands: the stand-in's control server, pictures and the verdict. */
import { invoke } from "../../../src/host/host";

export function standin<T = unknown>(method: "GET" | "POST", path: string, body?: unknown): Promise<T> {
  return invoke<T>("test_standin", body === undefined ? { method, path } : { method, path, body });
}

/** Saves a picture of the screen under name when the test takes pictures, with focus scrolled into view. */
export async function screenshot(name: string, focus?: Element | null): Promise<void> {
  focus?.scrollIntoView({ block: "start" });
  // Give the window a moment to paint the last change.
  await new Promise((resolve) => setTimeout(resolve, 500));
  await invoke("test_screenshot", { name });
}

/** The road's verdict, with a benchmark's figures when there are any. */
export function report(failures: readonly string[], figures?: unknown): Promise<unknown> {
  return invoke("test_report", figures === undefined ? { failures } : { failures, figures });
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
