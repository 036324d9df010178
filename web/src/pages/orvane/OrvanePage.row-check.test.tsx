// A row's own price check over the whole page, its table and controller included.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { LedgerDocument } from "./lib/ledger/types";
import { realmKey } from "./lib/ledger/types";
import { DISK_FULL, FakeStore } from "./testing/fake-store";
import { sampleRealm } from "./testing/ledger-fixtures";
import { seededRepository } from "./testing/seeded-repository";
import { unavailable } from "./testing/unavailable";
import { OrvanePage } from "./OrvanePage";

const realm = sampleRealm();
/** A save that settles a job, as succeeded or as failed. */
const settles = (document: unknown) => (document as LedgerDocument).jobs.some((job) => job.state !== "queued" && job.state !== "running");
const rowCheck = () => screen.getByRole("button", { name: "Price check Shako" });
const jobStates = (store: FakeStore) => (store.stored(realmKey(realm)) as LedgerDocument).jobs.map((job) => job.state);

describe("a row's price check", () => {
  it("is offered again when the check's settlement and its fallback both failed to save, and prices the item then", async () => {
    const store = new FakeStore();
    const { repository } = await seededRepository(undefined, realm, store);
    render(<OrvanePage repository={repository} />);
    await screen.findByText("Source status");
    // The table renders in the frames after the counts.
    await screen.findByText("You make the trade in-game.");

    store.failSaves(2, { picks: settles });
    fireEvent.click(rowCheck());
    await screen.findByText(DISK_FULL);
    expect(jobStates(store)).toEqual(["running"]);

    // Space was freed: the row's own check recovers the stranded job and prices the item, its
    // button unavailable only while that check runs.
    const held = store.holdSave(settles);
    expect(unavailable(rowCheck())).toBe(false);
    fireEvent.click(rowCheck());
    await held.reached;
    expect(unavailable(rowCheck())).toBe(true);
    held.release();
    await screen.findByRole("button", { name: "View saved price check for Shako" });
    expect(jobStates(store)).toEqual(["succeeded"]);
    expect(screen.queryByText(DISK_FULL)).toBeNull();
  });
});
