/**
 * Works the program's page as a person would: finds controls by their role and visible name, as
 * the page's texts give them, and waits for what the page shows next. Every wait is bounded.
 */

/** Long enough for a request under load; every wait ends with a failure naming what it waited for. */
export const WAIT_MS = 20_000;
const POLL_MS = 50;

/** The visible text of an element with its white space folded. */
export function textOf(element: Element): string {
  return (element.textContent ?? "").replace(/\s+/g, " ").trim();
}

/** The accessible name as this page gives it: aria-label, else the element's text. */
function nameOf(element: Element): string {
  return element.getAttribute("aria-label")?.trim() || textOf(element);
}

export async function waitFor<T>(
  what: string,
  find: () => T | null | undefined | false | Promise<T | null | undefined | false>,
  timeoutMs = WAIT_MS,
): Promise<T> {
  const end = performance.now() + timeoutMs;
  for (;;) {
    const found = await find();
    if (found) return found;
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await pause(POLL_MS);
  }
}

/** Elements matching selector inside root whose accessible name is name (or matches it). */
export function named<E extends Element>(selector: string, name: string | RegExp, root: ParentNode = document): E[] {
  return [...root.querySelectorAll<E>(selector)].filter((element) => {
    const text = nameOf(element);
    return typeof name === "string" ? text === name : name.test(text);
  });
}

function isDisabled(element: Element): boolean {
  return (element as HTMLButtonElement).disabled === true || element.getAttribute("aria-disabled") === "true";
}

/** The one enabled button named name inside root, once there is one. */
export function enabledButton(name: string | RegExp, root: () => ParentNode | null = () => document, timeoutMs = WAIT_MS): Promise<HTMLButtonElement> {
  return waitFor(`an enabled button "${name}"`, () => named<HTMLButtonElement>("button", name, root() ?? document).find((b) => !isDisabled(b)), timeoutMs);
}

export async function press(name: string | RegExp, root: () => ParentNode | null = () => document, timeoutMs = WAIT_MS): Promise<void> {
  (await enabledButton(name, root, timeoutMs)).click();
}

/** A button named name that stays disabled: it is there and cannot be pressed. */
export function disabledButton(name: string | RegExp, root: () => ParentNode = () => document): Promise<HTMLButtonElement> {
  return waitFor(`a disabled button "${name}"`, () => named<HTMLButtonElement>("button", name, root()).find(isDisabled));
}

/** Waits until text stands somewhere inside the element root gives. */
export function shown(text: string | RegExp, root: () => Element | null = () => document.body, timeoutMs = WAIT_MS): Promise<Element> {
  return waitFor(
    `the text "${text}"`,
    () => {
      const element = root();
      if (!element) return null;
      const all = textOf(element);
      return (typeof text === "string" ? all.includes(text) : text.test(all)) && element;
    },
    timeoutMs,
  );
}

export const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Chooses an option of a select the way a change by the user reaches React. */
export function choose(select: HTMLSelectElement, value: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
  setter.call(select, value);
  select.dispatchEvent(new Event("change", { bubbles: true }));
}

/** Types value into an input the way the user's typing reaches React. */
export function type(input: HTMLInputElement, value: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  setter.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

/** Ticks or unticks a checkbox as a click does. */
export function tick(box: HTMLInputElement, checked: boolean): void {
  if (box.checked !== checked) box.click();
}

/** Hands a file to a file input as the system file chooser would. */
export function chooseFile(input: HTMLInputElement, name: string, text: string): void {
  const files = new DataTransfer();
  files.items.add(new File([text], name, { type: "application/json" }));
  input.files = files.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

/** The open dialog whose title holds title. */
export function dialog(title: string | RegExp): Promise<HTMLElement> {
  return waitFor(`a dialog "${title}"`, () =>
    [...document.querySelectorAll<HTMLElement>('[role="dialog"], [role="alertdialog"]')].find((element) => {
      const text = textOf(element);
      return typeof title === "string" ? text.includes(title) : title.test(text);
    }),
  );
}

/** The value shown beside a metric's label. */
export function metric(label: string): string | undefined {
  const entry = [...document.querySelectorAll(".ov-metric")].find((element) => textOf(element).startsWith(label));
  return entry ? textOf(entry).slice(label.length).trim() : undefined;
}

/** The inventory table's row of the item named name. */
export function row(name: string): HTMLTableRowElement | undefined {
  return [...document.querySelectorAll<HTMLTableRowElement>("tbody tr")].find((tr) => named("input[type=checkbox]", `Select ${name}`, tr).length > 0);
}
