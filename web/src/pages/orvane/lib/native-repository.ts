import { invoke, isInsideHost } from "../../../host/host";
import { isOrvaneProfile } from "../../../lib/orvane-profile";
import { previewStore } from "./memory-repository";
import type { DocumentStore, OrvaneRepository, StoredDocument } from "./repository";
import { createRepository } from "./repository";
import type { RealmKey } from "./types";

/** The host's ledger store; a refusal reaches the caller as the host's own text, unchanged. */
export class NativeStore implements DocumentStore {
  async load(key: string): Promise<StoredDocument | undefined> {
    return (await invoke<StoredDocument | null>("orvane_load", { key })) ?? undefined;
  }

  save(key: string, expected: number, document: unknown): Promise<number> {
    return invoke<number>("orvane_save", { key, expected, document });
  }
}

/** The host store only in the program's own build and inside the host; the page's memory store otherwise. */
export function openOrvaneRepository(realm: RealmKey): OrvaneRepository {
  const store = isOrvaneProfile() && isInsideHost() ? new NativeStore() : previewStore;
  return createRepository(store, realm);
}
