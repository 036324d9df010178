import { afterEach, describe, expect, it, vi } from "vitest";
import { orvaneLoad, orvaneSave } from "@/host/host-commands";
import { dropLoadAhead, loadAhead } from "./load-ahead";
import { NativeStore } from "./native-repository";

vi.mock("@/host/host-commands", () => ({ orvaneLoad: vi.fn(), orvaneSave: vi.fn() }));

const load = vi.mocked(orvaneLoad);
const stored = (revision: number) => ({ revision, document: { revision } });

describe("a ledger load asked for as the page starts", () => {
  afterEach(() => {
    dropLoadAhead();
    vi.resetAllMocks();
  });

  it("answers the store's first load of its key, and only that one", async () => {
    load.mockResolvedValueOnce(stored(4)).mockResolvedValueOnce(stored(5));
    loadAhead("a");
    const store = new NativeStore();
    expect(await store.load("a")).toEqual(stored(4));
    expect(await store.load("a")).toEqual(stored(5));
    expect(load).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["a first load of another key", (store: NativeStore) => store.load("b")],
    ["a save", (store: NativeStore) => store.save("a", 4, {})],
  ])("is not the answer after %s", async (_, before) => {
    load.mockResolvedValue(stored(4));
    vi.mocked(orvaneSave).mockResolvedValue(5);
    loadAhead("a");
    const store = new NativeStore();
    await before(store);
    load.mockResolvedValue(stored(5));
    expect(await store.load("a")).toEqual(stored(5));
  });

  it("hands its failure to the load that takes it, as the host's text", async () => {
    load.mockRejectedValueOnce("Storage unavailable");
    loadAhead("a");
    await expect(new NativeStore().load("a")).rejects.toThrow("Storage unavailable");
  });

  it("leaves no unhandled failure when no load takes it", async () => {
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    load.mockRejectedValueOnce("Storage unavailable");
    loadAhead("a");
    dropLoadAhead();
    await new Promise((resolve) => setTimeout(resolve, 10));
    process.off("unhandledRejection", unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });
});
