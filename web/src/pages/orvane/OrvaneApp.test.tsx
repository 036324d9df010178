import { render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isInsideHost } from "../../host/host";
import { isOrvaneProfile } from "../../lib/orvane-profile";
import type { QueuedListing } from "./lib/listings/listing-queue";
import { createNativeManualIntegration } from "./lib/connection/native-manual";
import { fakeConnection } from "./testing/fake-connection";
import { liveRealm } from "./testing/ledger-fixtures";
import type { RealmKey } from "./lib/ledger/types";
import { OrvaneApp } from "./OrvaneApp";
import type { OrvanePageProps } from "./OrvanePage";

vi.mock("../../lib/orvane-profile", () => ({ isOrvaneProfile: vi.fn(), ORVANE_STORAGE_NAMESPACE: "test" }));
vi.mock("./lib/connection/native-manual", () => ({ createNativeManualIntegration: vi.fn() }));

/** Every page the root mounts, with its inputs at each render. */
const pages: { mount: number; props: OrvanePageProps }[] = [];
let mounts = 0;
vi.mock("./OrvanePage", async () => {
  const { useState } = await import("react");
  return {
    OrvanePage: (props: OrvanePageProps) => {
      const [mount] = useState(() => ++mounts);
      pages.push({ mount, props });
      return null;
    },
  };
});

const otherRealm: RealmKey = { ...liveRealm(), account: "Second" };
const entry = (id: string, realm: RealmKey) => ({ id, realm }) as QueuedListing;

const last = () => pages[pages.length - 1]!;

beforeEach(() => {
  pages.length = 0;
  mounts = 0;
  vi.mocked(isOrvaneProfile).mockReturnValue(true);
  vi.mocked(isInsideHost).mockReturnValue(true);
});
afterEach(() => vi.clearAllMocks());

describe("OrvaneApp", () => {
  it.each([
    ["outside the host", false, true],
    ["in another build profile", true, false],
  ])("stays local without a connection %s", (_name, inside, profile) => {
    vi.mocked(isInsideHost).mockReturnValue(inside);
    vi.mocked(isOrvaneProfile).mockReturnValue(profile);
    render(<OrvaneApp />);
    expect(createNativeManualIntegration).not.toHaveBeenCalled();
    expect(last().props).toEqual({ mode: "local" });
  });

  it("follows the connection: local until a realm is chosen, then one live page per realm key", () => {
    const { connection, publish } = fakeConnection();
    vi.mocked(createNativeManualIntegration).mockReturnValue(connection);
    const { unmount } = render(<OrvaneApp />);
    expect(last().props).toMatchObject({ mode: "local", listingQueue: [], liveBusy: false, refreshVersion: 0 });
    expect(last().props.repository).toBeUndefined();
    expect(last().props.connection).toBeTruthy();

    publish({ busy: true, marketCooldownUntil: 5000, listingQueueReadyAt: 7000, listingQueue: [entry("q1", liveRealm())] });
    expect(last().props).toMatchObject({ mode: "local", listingQueue: [], liveBusy: true, marketCooldownUntil: 5000, listingQueueReadyAt: 7000 });
    const localMount = last().mount;

    const realm = liveRealm();
    publish({ busy: false, realm, listingQueue: [entry("q1", realm), entry("q2", otherRealm)], revision: 1 });
    const livePage = last();
    expect(livePage.mount).not.toBe(localMount);
    expect(livePage.props).toMatchObject({ mode: "live", realm, refreshVersion: 1 });
    expect(livePage.props.listingQueue!.map((q) => q.id)).toEqual(["q1"]);
    expect(connection.createPriceProvider).toHaveBeenCalledTimes(1);
    expect(connection.createPriceProvider).toHaveBeenCalledWith(realm, livePage.props.repository);

    // A new realm object with the same key keeps the page and the realm's repository but brings new providers.
    publish({ realm: { ...realm }, revision: 2 });
    expect(last().mount).toBe(livePage.mount);
    expect(last().props.provider).not.toBe(livePage.props.provider);
    expect(last().props.repository).toBe(livePage.props.repository);
    expect(connection.createListingProvider).toHaveBeenCalledTimes(2);

    publish({ realm: otherRealm });
    expect(last().mount).not.toBe(livePage.mount);
    expect(last().props.repository).not.toBe(livePage.props.repository);
    // Back on the first realm: a fresh page over the same repository.
    publish({ realm: { ...realm } });
    expect(last().props.repository).toBe(livePage.props.repository);
    publish({ realm: null });
    expect(last().props.mode).toBe("local");

    expect(connection.signOut).not.toHaveBeenCalled();
    unmount();
    expect(connection.signOut).toHaveBeenCalledTimes(1);
  });

  it("starts under strict mode with the connection it made", () => {
    const { connection, publish } = fakeConnection();
    vi.mocked(createNativeManualIntegration).mockReturnValue(connection);
    render(
      <StrictMode>
        <OrvaneApp />
      </StrictMode>,
    );
    publish({ realm: liveRealm() });
    expect(last().props.mode).toBe("live");
  });
});
