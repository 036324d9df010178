import type { RealmKey } from "./types";

/** What an operation's mutation knows of its repository. */
export interface RepositoryContext {
  realm: RealmKey;
  key: string;
}
