import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { ModalDialog, type ModalDialogProps } from "./ModalDialog";
import { unavailable } from "../testing/unavailable";

const CLOSE = "Close preview";

function show(props: Partial<ModalDialogProps> = {}) {
  const onClose = vi.fn();
  const view = render(
    <main>
      <ModalDialog title="Heading" description="Explains the dialog" className="ov-own" onClose={onClose} {...props}>
        <button type="button">Inside</button>
      </ModalDialog>
    </main>,
  );
  return { onClose, view };
}

const nextTick = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

/** A full press on the overlay; the primitive arms its listener on the next tick and decides on the click. */
async function pressOutside() {
  await nextTick();
  const backdrop = document.querySelector(".ov-price-backdrop")!;
  fireEvent.pointerDown(backdrop, { button: 0 });
  fireEvent.pointerUp(backdrop, { button: 0 });
  fireEvent.click(backdrop, { button: 0 });
  await nextTick();
}

const dismissals: [string, () => void | Promise<void>][] = [
  ["close button", () => void fireEvent.click(screen.getByRole("button", { name: CLOSE }))],
  ["Escape", () => void fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" })],
  ["outside press", pressOutside],
];

/** Opens the dialog from a button, the way a page does, so focus has somewhere to go back to. */
function Opener() {
  const [open, setOpen] = useState(false);
  const [mounted, setMounted] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open && (
        <ModalDialog title="Heading" onClose={() => setOpen(false)}>
          <button type="button" onClick={() => setMounted(false)}>
            Remove opener
          </button>
        </ModalDialog>
      )}
      {mounted && (
        <button type="button" onClick={() => setOpen(true)}>
          Removable
        </button>
      )}
    </>
  );
}

/** Opens the dialog from a button that its closing makes unavailable, as a check submitted from it does. */
function BusyOpener() {
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  return (
    <>
      <div>
        <Button unavailable={busy} onClick={() => setOpen(true)}>
          Check
        </Button>
        <button type="button" onClick={() => setBusy(false)}>
          Done
        </button>
      </div>
      <button type="button">Elsewhere</button>
      {open && (
        <ModalDialog
          title="Heading"
          onClose={() => {
            setOpen(false);
            setBusy(true);
          }}
        />
      )}
    </>
  );
}

describe("ModalDialog", () => {
  it("renders its content at the end of the body with the shared classes, a title row and the description", () => {
    const { view } = show();
    const dialog = screen.getByRole("dialog", { name: "Heading" });
    expect(view.container.contains(dialog)).toBe(false);
    expect(dialog.parentElement).toBe(document.body);
    expect(dialog.className.split(" ")).toEqual(["orvane-app", "ov-price-dialog", "ov-own"]);
    expect(document.querySelector(".ov-price-backdrop")).not.toBeNull();
    const row = dialog.firstElementChild!;
    expect(row.className).toBe("ov-section-title");
    expect(row.querySelector("h2")?.textContent).toBe("Heading");
    expect(screen.getByRole("button", { name: CLOSE }).textContent).toBe("×");
    expect(dialog.getAttribute("aria-describedby")).toBe(screen.getByText("Explains the dialog").id);
    expect(screen.getByRole("button", { name: "Inside" })).toBeTruthy();
  });

  it("has no description reference without a description", () => {
    show({ description: undefined });
    expect(screen.getByRole("dialog").hasAttribute("aria-describedby")).toBe(false);
  });

  it.each(dismissals)("calls onClose on the %s", async (_, dismiss) => {
    const { onClose } = show();
    await dismiss();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each(dismissals)("refuses the %s while dismissal is disabled", async (_, dismiss) => {
    const { onClose } = show({ dismissDisabled: true });
    await dismiss();
    expect(onClose).not.toHaveBeenCalled();
    expect(unavailable(screen.getByRole("button", { name: CLOSE }))).toBe(true);
  });

  it("renders nothing while closed", () => {
    show({ open: false });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each(dismissals)("gives focus back to the opener after the %s", async (_, dismiss) => {
    render(<Opener />);
    const opener = screen.getByRole("button", { name: "Open" });
    opener.focus();
    fireEvent.click(opener);
    expect(screen.getByRole("dialog").contains(document.activeElement)).toBe(true);
    await dismiss();
    await nextTick();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("gives focus back to an opener that its closing made unavailable, which keeps it once available again", async () => {
    render(<BusyOpener />);
    const opener = screen.getByRole("button", { name: "Check" });
    opener.focus();
    fireEvent.click(opener);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    await nextTick();
    expect([document.activeElement, unavailable(opener)]).toEqual([opener, true]);
    fireEvent.click(opener);
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => screen.getByRole("button", { name: "Done" }).click());
    opener.focus();
    await nextTick();
    expect([document.activeElement, unavailable(opener)]).toEqual([opener, false]);
  });

  it("leaves focus alone when the opener left the document while the dialog was open", async () => {
    render(<Opener />);
    const removable = screen.getByRole("button", { name: "Removable" });
    removable.focus();
    fireEvent.click(removable);
    fireEvent.click(screen.getByRole("button", { name: "Remove opener" }));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    await nextTick();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(removable.isConnected).toBe(false);
    expect(document.activeElement).not.toBe(removable);
  });
});
