import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { isInsideHost } from "../../host/host";
import { STORAGE_CONFLICT } from "../../host/failure-texts";
import { createNativeManualIntegration } from "./lib/connection/native-manual";
import { createRepository, LISTING_RECOVERED_ERROR } from "./lib/ledger/repository";
import { realmKey, type RealmKey } from "./lib/ledger/types";
import { fakeConnection } from "./testing/fake-connection";
import { FakeStore } from "./testing/fake-store";
import { fakeListingProvider } from "./testing/fake-listing-provider";
import { attempt, fullDocument, liveRealm } from "./testing/ledger-fixtures";
import { OrvaneApp } from "./OrvaneApp";

vi.mock("../../lib/orvane-profile", () => ({ isOrvaneProfile: () => true, ORVANE_STORAGE_NAMESPACE: "test" }));
vi.mock("./lib/connection/native-manual", () => ({ createNativeManualIntegration: vi.fn() }));
vi.mock("./components/inventory/InventoryTable", () => ({ InventoryTable: () => null }));

const { store } = vi.hoisted(() => ({ store: { current: undefined as FakeStore | undefined } }));
vi.mock("./lib/ledger/native-repository", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./lib/ledger/native-repository")>();
  return { ...actual, openOrvaneRepository: (realm: RealmKey) => actual.sharedRepository(store.current!, realm) };
});

const realm = liveRealm();

/** The root inside the host over a ledger whose last run stopped with a listing still submitting. */
async function startAfterCrash() {
  store.current = new FakeStore();
  const ledger = fullDocument(realm);
  ledger.attempts = [attempt({ realm })];
  store.current.writeOutside(realmKey(realm), () => ledger);
  const { connection, publish } = fakeConnection();
  connection.createListingProvider.mockImplementation(() => fakeListingProvider().provider);
  vi.mocked(createNativeManualIntegration).mockReturnValue(connection);
  render(<OrvaneApp />);
  return publish;
}

const recovered = () => store.current!.stored(realmKey(realm));

beforeEach(() => vi.mocked(isInsideHost).mockReturnValue(true));

describe("the live workspace's start after a stop during a listing", () => {
  it("recovers the attempt without a storage error, also when the account is chosen again at once", async () => {
    const publish = await startAfterCrash();
    // The sign-in chooses the stored account, and the user chooses it again while the page starts.
    publish({ realm });
    publish({ realm: { ...realm } });
    fireEvent.click(await screen.findByRole("button", { name: "History" }));
    await screen.findByText("Outcome uncertain");
    expect(recovered()).toMatchObject({ attempts: [{ state: "uncertain", error: LISTING_RECOVERED_ERROR }] });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("still shows the conflict when another writer saves the realm's ledger during the recovery", async () => {
    const publish = await startAfterCrash();
    const held = store.current!.holdSave();
    publish({ realm });
    await held.reached;
    await createRepository(store.current!, realm).setThreshold({ value: 2, currency: "HR" });
    await act(async () => held.release());
    expect((await screen.findByRole("alert")).textContent).toBe(STORAGE_CONFLICT);
    expect(recovered()).toMatchObject({ threshold: { value: 2 }, attempts: [{ state: "submitting" }] });
  });
});
