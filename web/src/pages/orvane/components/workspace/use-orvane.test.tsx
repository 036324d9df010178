import { act, renderHook, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStore } from "../../lib/ledger/memory-repository";
import { reconcileSnapshot } from "../../lib/inventory/reconcile";
import { createRepository, emptyInventory, type OrvaneRepository } from "../../lib/ledger/repository";
import { demoEstimate, observation, sampleRealm, snapshot } from "../../testing/ledger-fixtures";
import type { PriceProvider, PriceRequest, RealmKey } from "../../lib/ledger/types";
import { useOrvane, type OrvaneBinding } from "./use-orvane";

vi.mock("../../lib/rolls/affix-search", () => ({ supportsAffixSearch: () => false, defaultAffixSearch: vi.fn() }));
vi.mock("../../lib/market/market-prices", () => ({ marketWindow: () => "active-current-season", marketSearchUrl: vi.fn(), validateAffixSearch: vi.fn() }));

const NOW = Date.UTC(2026, 11, 1);

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true, now: NOW });
});
afterEach(() => vi.useRealTimers());

async function seeded(realm: RealmKey = sampleRealm()) {
  const repository = createRepository(new MemoryStore(), realm);
  const first = snapshot({ realm, items: [observation()] });
  await repository.commitSnapshot(first, reconcileSnapshot(emptyInventory(realm), first));
  const itemId = (await repository.readDocument()).inventory.items[0]!.id;
  return { repository, realm, itemId };
}

/** A demonstration-mode provider whose answer waits until the test lets it go. */
function gatedProvider() {
  let release: () => void = () => undefined;
  const gate = new Promise<void>((done) => (release = done));
  const provider: PriceProvider = {
    price: vi.fn(async (requests: readonly PriceRequest[]) => {
      await gate;
      return new Map(requests.map((request) => [request.jobId, demoEstimate({ fetchedAt: Date.now() })] as const));
    }),
  };
  return { provider, release };
}

interface Inputs {
  repository: OrvaneRepository;
  realm: RealmKey;
  provider?: PriceProvider;
}

function bind(initial: Inputs, strict = false) {
  return renderHook((inputs: Inputs) => useOrvane(inputs.repository, inputs.realm, inputs.provider), {
    initialProps: initial,
    wrapper: strict ? StrictMode : undefined,
  });
}

const jobStates = (binding: OrvaneBinding) => binding.ledger?.jobs.map((job) => job.state);

describe("useOrvane", () => {
  it("starts twice under strict mode and still prices the jobs left from a previous run", async () => {
    const { repository, realm, itemId } = await seeded();
    await repository.enqueue([{ jobId: "left", realm, itemId, revision: 1, config: { source: "sample", window: "current-season" } }]);
    const { result } = bind({ repository, realm }, true);
    await waitFor(() => expect(jobStates(result.current)).toEqual(["succeeded"]));
    expect(result.current.error).toBe("");
    expect(result.current.busy).toBe(false);
  });

  it("counts a check left by an earlier run as busy while the start prices it, and a start with nothing left as not", async () => {
    const { repository, realm, itemId } = await seeded();
    const idle: boolean[] = [];
    const plain = renderHook(() => {
      const binding = useOrvane(repository, realm);
      idle.push(binding.busy);
      return binding;
    });
    await waitFor(() => expect(plain.result.current.ledger).toBeDefined());
    plain.unmount();
    expect(idle).not.toContain(true);

    await repository.enqueue([{ jobId: "left", realm, itemId, revision: 1, config: { source: "sample", window: "current-season" } }]);
    const gated = gatedProvider();
    const { result } = bind({ repository, realm, provider: gated.provider });
    await waitFor(() => expect(gated.provider.price).toHaveBeenCalled());
    expect(jobStates(result.current)).toEqual(["queued"]);
    expect(result.current.busy).toBe(true);
    gated.release();
    await waitFor(() => expect(jobStates(result.current)).toEqual(["succeeded"]));
    expect(result.current.busy).toBe(false);
  });

  it("stays busy for the whole price check and shows its job, claimed as it is queued, before its result", async () => {
    const { repository, realm, itemId } = await seeded();
    const gated = gatedProvider();
    const { result } = bind({ repository, realm, provider: gated.provider });
    await waitFor(() => expect(result.current.ledger).toBeDefined());
    let answer: Promise<boolean> = Promise.resolve(false);
    act(() => {
      const { controller, reload } = result.current;
      answer = result.current.run(() => controller.price([itemId], async () => void (await reload())));
    });
    await waitFor(() => expect(jobStates(result.current)).toEqual(["running"]));
    await waitFor(() => expect(gated.provider.price).toHaveBeenCalled());
    expect(result.current.busy).toBe(true);
    await act(async () => {
      gated.release();
      expect(await answer).toBe(true);
    });
    expect(result.current.busy).toBe(false);
    expect(jobStates(result.current)).toEqual(["succeeded"]);
  });

  it("shows the results of each saved settlement while the rest of the check is priced", async () => {
    const realm = sampleRealm();
    const repository = createRepository(new MemoryStore(), realm);
    const first = snapshot({ realm, items: Array.from({ length: 200 }, (_, i) => observation({ hash: `h${i}`, name: `Item ${i}` })) });
    await repository.commitSnapshot(first, reconcileSnapshot(emptyInventory(realm), first));
    const ids = (await repository.readDocument()).inventory.items.map((item) => item.id);
    // The first batch of 100 is answered at once, the second only when the test lets it go.
    const gated = gatedProvider();
    const provider: PriceProvider = {
      price: async (requests, signal) =>
        requests[0]?.itemId === ids[0]
          ? new Map(requests.map((r) => [r.jobId, demoEstimate({ fetchedAt: Date.now() })]))
          : gated.provider.price(requests, signal),
    };
    const { result } = bind({ repository, realm, provider });
    await waitFor(() => expect(result.current.ledger).toBeDefined());
    let answer: Promise<boolean> = Promise.resolve(false);
    act(() => {
      const { controller, reload } = result.current;
      answer = result.current.run(() => controller.price(ids, async () => void (await reload())));
    });
    await waitFor(() => expect(jobStates(result.current)).toEqual([...Array(100).fill("succeeded"), ...Array(100).fill("running")]));
    expect(result.current.busy).toBe(true);
    await act(async () => {
      gated.release();
      expect(await answer).toBe(true);
    });
    expect(jobStates(result.current)).toEqual(Array(200).fill("succeeded"));
  });

  it("keeps a replaced controller from writing to the page or starting work", async () => {
    const first = await seeded();
    const gated = gatedProvider();
    const { result, rerender } = bind({ repository: first.repository, realm: first.realm, provider: gated.provider });
    await waitFor(() => expect(result.current.ledger).toBeDefined());
    const stale = result.current;
    let checking: Promise<boolean> = Promise.resolve(true);
    act(() => {
      checking = stale.run(() => stale.controller.price([first.itemId]));
    });
    await waitFor(() => expect(gated.provider.price).toHaveBeenCalled());

    const otherRealm = { ...sampleRealm(), account: "other" };
    const second = await seeded(otherRealm);
    rerender({ repository: second.repository, realm: otherRealm });
    await waitFor(() => expect(result.current.ledger?.realm.account).toBe("other"));
    expect(result.current.controller).not.toBe(stale.controller);

    const action = vi.fn(async () => undefined);
    await act(async () => {
      expect(await stale.run(action)).toBe(false);
      gated.release();
      await checking;
      await stale.reload();
    });
    expect(action).not.toHaveBeenCalled();
    expect(result.current.ledger?.realm.account).toBe("other");
    expect(result.current.ledger?.jobs).toEqual([]);
    expect(result.current.busy).toBe(false);
    expect(result.current.error).toBe("");
  });

  it("answers an operation's own outcome apart from a failed reload after it", async () => {
    const { repository, realm } = await seeded();
    let readable = true;
    const flaky: OrvaneRepository = {
      ...repository,
      readDocument: () => (readable ? repository.readDocument() : Promise.reject(new Error("Orvane store lock failed"))),
    };
    const { result } = bind({ repository: flaky, realm });
    await waitFor(() => expect(result.current.ledger).toBeDefined());
    const saved = vi.fn(async () => {
      readable = false;
    });
    await act(async () => {
      expect(await result.current.run(saved)).toBe(true);
    });
    expect(saved).toHaveBeenCalledTimes(1);
    expect(result.current.error).toBe("Orvane store lock failed");
    await act(async () => {
      expect(await result.current.run(async () => Promise.reject("Storage conflict: refresh and retry"))).toBe(false);
    });
    expect(result.current.error).toBe("Storage conflict: refresh and retry");
    expect(result.current.busy).toBe(false);
  });
});
