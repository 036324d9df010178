import { REALM_SEPARATOR, realmTerms } from "../../lib/workspace/realm-line";
import type { RealmKey } from "../../lib/ledger/types";

/** The account view's line: its account, an outside text shown isolated, then its season and modes. */
export function RealmLine({ realm }: { realm: RealmKey }) {
  return (
    <>
      <bdi>{realm.account}</bdi>
      {REALM_SEPARATOR}
      {realmTerms(realm)}
    </>
  );
}
