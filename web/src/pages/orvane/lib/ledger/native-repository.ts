import { isInsideHost } from "@/host/host";
import { offerLoadAnswer, orvaneLoad, orvaneSave } from "@/host/host-commands";
import { isOrvaneProfile } from "@/lib/orvane-profile";
import { ledgerTextParts, writeTextsAhead } from "./ledger-text";
import { dropLoadAhead, takeLoadAhead } from "./load-ahead";
import { previewStore } from "./memory-repository";
import type { DocumentStore, StoredDocument } from "./document-store";
import type { OrvaneRepository } from "./repository";
import { createRepository } from "./repository";
import type { RealmKey } from "./types";
import { realmKey } from "./types";

/** The host's ledger store; a refusal reaches the caller as an Error with the host's own text, as the memory store's do. */
export class NativeStore implements DocumentStore {
  /** The host holds the ledger file exclusively while it runs, and this page is the only caller of its commands. */
  readonly soleWriter = true;

  async load(key: string): Promise<StoredDocument | undefined> {
    return (await asStoreFailure(takeLoadAhead(key) ?? orvaneLoad(key))) ?? undefined;
  }

  loaded(document: unknown, revision: number): void {
    writeTextsAhead(document, (parts) => offerLoadAnswer(revision, parts));
  }

  async save(key: string, expected: number, document: unknown): Promise<number> {
    dropLoadAhead();
    return asStoreFailure(orvaneSave(key, expected, await ledgerTextParts(document)));
  }
}

/** The bridge rejects with the bare text; callers of either store see one kind of failure. */
async function asStoreFailure<T>(call: Promise<T>): Promise<T> {
  try {
    return await call;
  } catch (failure) {
    throw typeof failure === "string" ? new Error(failure) : failure;
  }
}

/** The one host store of the page, so that all its repositories share what they loaded and saved. */
const hostStore = new NativeStore();

/** The repositories opened over each store, by realm key. */
const opened = new WeakMap<DocumentStore, Map<string, OrvaneRepository>>();

/**
 * The realm's one repository over the store for the page's life, whoever asks for it: the
 * transactions of every writer of a realm (the workspace and its checks, a file's import, a stash
 * read) queue behind each other instead of racing to the store, where one of two would lose the
 * compare-and-swap. The host store's lock keeps any other program away from the file.
 * @public The live-start test's module mock reaches it through the actual module.
 */
export function sharedRepository(store: DocumentStore, realm: RealmKey): OrvaneRepository {
  let repositories = opened.get(store);
  if (repositories === undefined) opened.set(store, (repositories = new Map()));
  const key = realmKey(realm);
  let repository = repositories.get(key);
  if (repository === undefined) repositories.set(key, (repository = createRepository(store, realm)));
  return repository;
}

/** The realm's shared repository over the host store only in the program's own build and inside the host; over the page's memory store otherwise. */
export function openOrvaneRepository(realm: RealmKey): OrvaneRepository {
  return sharedRepository(isOrvaneProfile() && isInsideHost() ? hostStore : previewStore, realm);
}
