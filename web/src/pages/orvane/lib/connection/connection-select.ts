import type { RealmKey } from "../ledger/types";

export interface RealmChoice {
  account: string;
  hardcore: boolean;
  ladder: boolean;
}

/** A select changes one value; the other two come from the selected realm, else the defaults. */
export function completeChoice(realm: RealmKey | null, change: Partial<RealmChoice>): RealmChoice {
  return {
    account: change.account ?? realm?.account ?? "",
    hardcore: change.hardcore ?? realm?.hardcore ?? false,
    ladder: change.ladder ?? realm?.ladder ?? true,
  };
}
