// The listings panel over the real listing provider and ledger, against the local stand-in of Zarn's
// services: every road a removal can fail on, from the answers the stand-in's faults give, says what
// became of the removal in one text.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { invoke } from "../../src/host/host";
import { ListingsPanel } from "../../src/pages/orvane/components/listings/ListingsPanel";
import { createManualCore } from "../../src/pages/orvane/lib/connection/manual-core";
import { createManualListingProvider, type ManualListingProvider } from "../../src/pages/orvane/lib/connection/manual-listing-provider";
import { createManualSignIn } from "../../src/pages/orvane/lib/connection/manual-sign-in";
import { nativeManualFetch } from "../../src/pages/orvane/lib/connection/native-manual";
import { MemoryStore } from "../../src/pages/orvane/lib/ledger/memory-repository";
import { createRepository, type OrvaneRepository } from "../../src/pages/orvane/lib/ledger/repository";
import { realmKey, type LedgerDocument, type RealmKey } from "../../src/pages/orvane/lib/ledger/types";
import { MARKET_LISTING_URL } from "../../src/pages/orvane/lib/listings/listing-lookup";
import { attempt, fullDocument } from "../../src/pages/orvane/testing/ledger-fixtures";
import { standinForFile } from "./standin";
import { unavailable } from "../../src/pages/orvane/testing/unavailable";

vi.mock("../../src/host/host", async () => (await import("./standin")).hostOverStandin);

const standin = standinForFile();

/** Past the market and listing lanes' cooldown, so that each operation is admitted. */
const LANE_COOLDOWN_MS = 31_000;
const UNCERTAIN = "The removal outcome is uncertain. Check status before trying again.";
const LOST = "The removal response was lost. Check status before trying again.";
const CHECK_FAILED = "The status check failed. The removal outcome remains uncertain; no removal was retried.";
const UNVERIFIED = "The response could not verify this listing. The removal outcome remains uncertain.";
const REQUEST_FAILED = "The request failed or timed out. Your saved inventory is unchanged. Try again manually.";

type Fault = { route: "remove" | "read" } & Record<string, unknown>;

async function signedIn() {
  let time = Date.now();
  const core = createManualCore({
    fetch: nativeManualFetch,
    open: (url) => invoke("orvane_open_auth", { url }).then(() => undefined),
    repository: () => {
      throw new Error("no repository of its own here");
    },
    clock: () => time,
  });
  const signIn = createManualSignIn(core);
  await signIn.signIn();
  await standin.control("POST", "/sign-in", { action: "complete" });
  await signIn.finishSignIn();
  return { core, realm: core.view().realm!, wait: (ms: number) => (time += ms) };
}

/** A listing of the account created at the stand-in, and the ledger's confirmed receipt of it. */
async function listedAtStandin(realm: RealmKey, bearer: string, hash: string): Promise<OrvaneRepository> {
  const body = {
    user_id: realm.ownerId,
    type: "item",
    is_hardcore: realm.hardcore,
    is_ladder: realm.ladder,
    item: { hash, account_id: realm.account.toLowerCase() },
  };
  const request = { id: crypto.randomUUID(), url: MARKET_LISTING_URL, method: "POST", body: JSON.stringify(body), bearer };
  const created = (await standin.invoke("orvane_http_request", { request })) as { body: string };
  const listingId = (JSON.parse(created.body) as { _id: string })._id;
  const receipt = attempt({ realm, state: "confirmed", listingId });
  const document = {
    ...fullDocument(realm),
    attempts: [{ ...receipt, submission: { ...receipt.submission!, hash } }],
    listingActions: [],
    listingSaleUndos: [],
  };
  const store = new MemoryStore();
  await store.save(realmKey(realm), 0, document);
  return createRepository(store, realm);
}

function Panel({ provider, repository, first }: { provider: ManualListingProvider; repository: OrvaneRepository; first: LedgerDocument }) {
  const [ledger, setLedger] = useState(first);
  return <ListingsPanel ledger={ledger} provider={provider} busy={false} onUpdated={async () => setLedger(await repository.readDocument())} />;
}

/** What the panel says of the listing: its state, the lines below its details, and any error line. */
function said() {
  // Also behind a confirmation that stayed open.
  const card = screen.getByRole("article", { hidden: true });
  return {
    state: card.querySelector(".ov-badge")!.textContent,
    lines: [...card.querySelectorAll(":scope > p")].map((line) => line.textContent),
    errors: screen.queryAllByRole("alert").map((error) => error.textContent),
  };
}

const removalsReceived = async () => ((await standin.control("GET", "/record")) as { route: string }[]).filter((entry) => entry.route === "remove").length;

describe("a removal that fails, in the listings panel", () => {
  type Step = ["delete" | "check", Fault?];
  const removedUncertain: Step = ["delete", { route: "remove", status: 503 }];
  it.each<[string, Step[], ReturnType<typeof said>, number]>([
    ["answered 503", [removedUncertain], { state: "Outcome uncertain", lines: [UNCERTAIN], errors: [] }, 1],
    ["reset before the service acted", [["delete", { route: "remove", reset: "before" }]], { state: "Outcome uncertain", lines: [LOST], errors: [] }, 1],
    ["reset after the service acted", [["delete", { route: "remove", reset: "after" }]], { state: "Outcome uncertain", lines: [LOST], errors: [] }, 1],
    ["in a pre-read answered 503", [["delete", { route: "read", status: 503 }]], { state: "Listed · saved receipt", lines: [], errors: [REQUEST_FAILED] }, 0],
    ["in a pre-read reset", [["delete", { route: "read", reset: "before" }]], { state: "Listed · saved receipt", lines: [], errors: [REQUEST_FAILED] }, 0],
    [
      "then in a status check answered 503",
      [removedUncertain, ["check", { route: "read", status: 503 }]],
      { state: "Outcome uncertain", lines: [CHECK_FAILED], errors: [] },
      1,
    ],
    [
      "then in a status check reset",
      [removedUncertain, ["check", { route: "read", reset: "after" }]],
      { state: "Outcome uncertain", lines: [CHECK_FAILED], errors: [] },
      1,
    ],
    [
      "then in a status check answered with another listing",
      [removedUncertain, ["check", { route: "read", answer: JSON.stringify({ _id: "another", type: "item", item: {} }) }]],
      { state: "Outcome uncertain", lines: [UNVERIFIED], errors: [] },
      1,
    ],
  ])("%s shows one text", async (road, steps, expected, removals) => {
    const { core, realm, wait } = await signedIn();
    const repository = await listedAtStandin(realm, core.state.token!, `hash-${road}`);
    const provider = createManualListingProvider(core, { readShared: () => Promise.reject(new Error("no stash read here")) }, realm, repository);
    const before = await removalsReceived();
    render(<Panel provider={provider} repository={repository} first={await repository.readDocument()} />);

    for (const [operation, fault] of steps) {
      wait(LANE_COOLDOWN_MS);
      if (fault) await standin.control("POST", "/fault", fault);
      if (operation === "delete") {
        fireEvent.click(screen.getByRole("button", { name: "Delete listing" }));
        fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Delete listing" }));
      } else {
        fireEvent.click(screen.getByRole("button", { name: "Check listing status" }));
      }
      // The operation has ended, and the ledger was read again, once no control waits for it.
      await waitFor(() => expect(screen.getAllByRole("button").filter(unavailable)).toEqual([]));
      await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    }
    expect(said()).toEqual(expected);
    expect((await removalsReceived()) - before).toBe(removals);
  });
});
