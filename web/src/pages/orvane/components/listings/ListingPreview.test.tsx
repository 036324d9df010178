import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../../testing/deferred";
import { demoEstimate, item, sampleRealm } from "../../testing/ledger-fixtures";
import type { ListingIntent, PriceEstimate } from "../../lib/ledger/types";
import { KeptViewProvider, type KeptView } from "../workspace/keep-view";
import { ListingPreview, type ListingPreviewProps } from "./ListingPreview";
import { unavailable } from "../../testing/unavailable";

type Shown = Partial<Pick<ListingPreviewProps, "stale" | "openCount">>;

/** Where the fake page's view stands when the draft first opens. */
const OPENED_AT = 530;

function show(estimate: PriceEstimate, onSave: (draft: ListingIntent) => Promise<boolean> = async () => true) {
  const onClose = vi.fn();
  const save = vi.fn(onSave);
  const view = { bringIntoSight: vi.fn(), position: vi.fn(() => OPENED_AT), goBack: vi.fn(), keepOn: vi.fn() } satisfies KeptView;
  const preview = (shown: Shown = {}) => (
    <KeptViewProvider value={view}>
      <ListingPreview item={item({ name: "Shako", revision: 2 })} realm={sampleRealm()} estimate={estimate} onSave={save} onClose={onClose} {...shown} />
    </KeptViewProvider>
  );
  const { rerender, unmount } = render(preview());
  return { onClose, save, view, unmount, rerender: (shown: Shown) => rerender(preview(shown)) };
}

const price = () => screen.getByRole("textbox", { name: "Price" }) as HTMLInputElement;
const saveButton = () => screen.getByRole("button", { name: "Save local draft" }) as HTMLButtonElement;

describe("ListingPreview", () => {
  it.each<[string, PriceEstimate, string]>([
    ["low 1.5 in WSS", demoEstimate({ low: 1.5, currency: "WSS" }), "1.5 WSS"],
    ["a priced estimate without a low bound", demoEstimate({ low: undefined }), ""],
  ])("starts the price at the estimate's low price: %s", (_, estimate, text) => {
    show(estimate);
    expect(price().value).toBe(text);
    expect(unavailable(saveButton())).toBe(text === "");
  });

  it("saves a draft of the item revision and closes once it is saved", async () => {
    const { save, onClose } = show(demoEstimate({ low: 1.5, currency: "WSS" }));
    const note = "n".repeat(2_000);
    fireEvent.change(screen.getByRole("textbox", { name: "Note" }), { target: { value: note } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
    expect(save.mock.calls[0]![0]).toMatchObject({ itemId: "item-1", revision: 2, price: "1.5 WSS", note, state: "preview", realm: sampleRealm() });
  });

  it("disables saving for a blank price, and while a save runs", async () => {
    const answer = deferred<boolean>();
    const { save, onClose } = show(demoEstimate(), () => answer.promise);
    fireEvent.change(price(), { target: { value: "   " } });
    expect(unavailable(saveButton())).toBe(true);
    fireEvent.change(price(), { target: { value: "3 HR" } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(unavailable(saveButton())).toBe(true));
    fireEvent.submit(saveButton().form!);
    expect(save).toHaveBeenCalledOnce();

    answer.resolve(false);
    await waitFor(() => expect(unavailable(saveButton())).toBe(false));
    expect(onClose).not.toHaveBeenCalled();
    expect(price().value).toBe("3 HR");
  });

  it("asks the page's view to bring it into sight with its price focused at every opening, and to go back as it goes", () => {
    const { rerender, unmount, view } = show(demoEstimate());
    const panel = screen.getByRole("region", { name: "Listing preview" });
    expect([view.bringIntoSight.mock.calls, document.activeElement]).toEqual([[[panel, "start"]], price()]);
    fireEvent.change(price(), { target: { value: "3 HR" } });
    screen.getByRole("textbox", { name: "Note" }).focus();
    rerender({ openCount: 2 });
    expect([view.bringIntoSight.mock.calls, document.activeElement, price().value]).toEqual([
      [
        [panel, "start"],
        [panel, "start"],
      ],
      price(),
      "3 HR",
    ]);
    expect(view.goBack).not.toHaveBeenCalled();
    unmount();
    expect(view.goBack.mock.calls).toEqual([[OPENED_AT]]);
  });

  it("keeps what was typed once stale, and saves nothing", () => {
    const { save, rerender } = show(demoEstimate());
    fireEvent.change(price(), { target: { value: "3 HR" } });
    rerender({ stale: true });
    expect([unavailable(saveButton()), price().value, screen.getByRole("status").textContent]).toEqual([
      true,
      "3 HR",
      "Saved result · check again for current asks",
    ]);
    fireEvent.submit(saveButton().form!);
    expect(save).not.toHaveBeenCalled();
    rerender({ stale: false });
    expect([unavailable(saveButton()), screen.queryByRole("status")]).toEqual([false, null]);
  });
});
