import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../testing/deferred";
import { demoEstimate, item, sampleRealm } from "../testing/ledger-fixtures";
import type { ListingIntent, PriceEstimate } from "../lib/ledger/types";
import { ListingPreview } from "./ListingPreview";

function show(estimate: PriceEstimate, onSave: (draft: ListingIntent) => Promise<boolean> = async () => true) {
  const onClose = vi.fn();
  const save = vi.fn(onSave);
  render(<ListingPreview item={item({ name: "Shako", revision: 2 })} realm={sampleRealm()} estimate={estimate} onSave={save} onClose={onClose} />);
  return { onClose, save };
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
    expect(saveButton().disabled).toBe(text === "");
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
    expect(saveButton().disabled).toBe(true);
    fireEvent.change(price(), { target: { value: "3 HR" } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(saveButton().disabled).toBe(true));
    fireEvent.submit(saveButton().form!);
    expect(save).toHaveBeenCalledOnce();

    answer.resolve(false);
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    expect(onClose).not.toHaveBeenCalled();
    expect(price().value).toBe("3 HR");
  });
});
