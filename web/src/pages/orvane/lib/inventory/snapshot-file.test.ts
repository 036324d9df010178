import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { SAMPLE_SNAPSHOTS } from "../../fixtures/session";
import { LOCAL_REALM_KEY } from "./local-realm";
import { MemoryStore } from "../ledger/memory-repository";
import { FakeStore } from "../../testing/fake-store";
import { createRepository } from "../ledger/repository";
import { importSnapshotFile, readSnapshotFile, SNAPSHOT_FILE_BYTES_MAX, storeLocalRealm } from "./snapshot-file";
import type { RealmKey } from "../ledger/types";

const sampleText = JSON.stringify(SAMPLE_SNAPSHOTS[0]);
/** The README's example of the file format. */
const EXAMPLE_FILE = resolve(__dirname, "../../../../../../fixtures/snapshot-example.json");
const file = (text: string, size = new Blob([text]).size) => ({ size, text: vi.fn(async () => text) });

describe("readSnapshotFile", () => {
  it("refuses a file over the byte limit without reading it", async () => {
    const huge = file("", SNAPSHOT_FILE_BYTES_MAX + 1);
    await expect(readSnapshotFile(huge)).rejects.toThrow("Snapshot exceeds 10 MB");
    expect(huge.text).not.toHaveBeenCalled();
  });

  it.each([
    ["more characters than a snapshot may have", " ".repeat(10 * 1024 * 1024 + 1), "Snapshot exceeds 10 MB"],
    ["text that is not JSON", "{", "JSON"],
  ])("refuses %s after reading it", async (_name, text, message) => {
    await expect(readSnapshotFile(file(text))).rejects.toThrow(message);
  });

  it("reads the example file whole", async () => {
    const text = readFileSync(EXAMPLE_FILE, "utf8");
    expect(await readSnapshotFile(file(text))).toEqual(JSON.parse(text));
  });
});

describe("importSnapshotFile", () => {
  it("commits into the ledger of the file's realm marked as imported, once per snapshot", async () => {
    const store = new MemoryStore();
    const opened: RealmKey[] = [];
    const open = (realm: RealmKey) => (opened.push(realm), createRepository(store, realm));
    const tagged = JSON.stringify({ ...(SAMPLE_SNAPSHOTS[0] as object), realm: { ...(SAMPLE_SNAPSHOTS[0] as { realm: object }).realm, origin: "live" } });

    const realm = await importSnapshotFile(file(tagged), open);
    expect(realm.origin).toBe("import");
    expect(opened).toEqual([realm]);
    const first = await createRepository(store, realm).readDocument();
    await importSnapshotFile(file(sampleText), open);
    const second = await createRepository(store, realm).readDocument();
    expect(second.inventory.items).toHaveLength(first.inventory.items.length);
    expect(second.snapshots).toHaveLength(1);
  });

  it("saves a file whose texts hold lone surrogate halves with U+FFFD in their place", async () => {
    const store = new FakeStore();
    const sample = SAMPLE_SNAPSHOTS[0] as { realm: object; items: object[] };
    const hostile = {
      ...sample,
      realm: { ...sample.realm, account: "Exported\udc00" },
      items: sample.items.map((item, index) => (index === 0 ? { ...item, name: "lone\ud800high" } : item)),
    };

    const realm = await importSnapshotFile(file(JSON.stringify(hostile)), (owner) => createRepository(store, owner));
    expect(realm.account).toBe("Exported\ufffd");
    expect((await createRepository(store, realm).readDocument()).inventory.items.map((item) => item.name)).toContain("lone\ufffdhigh");
  });
});

describe("storeLocalRealm", () => {
  it("writes the realm as JSON and survives a storage that refuses", () => {
    const setItem = vi.fn();
    const realm: RealmKey = { ownerId: "o", account: "a", seasonId: "14", ladder: true, hardcore: false, origin: "import" };
    storeLocalRealm(realm, { setItem });
    expect(setItem).toHaveBeenCalledWith(LOCAL_REALM_KEY, JSON.stringify(realm));
    expect(() =>
      storeLocalRealm(realm, {
        setItem: () => {
          throw new Error("full");
        },
      }),
    ).not.toThrow();
  });
});
