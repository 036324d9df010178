import { ORVANE_STORAGE_NAMESPACE } from "@/lib/orvane-profile";
import { SAMPLE_SNAPSHOTS } from "../../fixtures/session";
import { realmSchema } from "../ledger/records/schema";
import type { RealmKey } from "../ledger/types";
import { realmKey } from "../ledger/types";

/** Local-storage key of the realm the local page shows: the demo realm or the last imported one. */
export const LOCAL_REALM_KEY = `${ORVANE_STORAGE_NAMESPACE}:realm`;

/** The realm of the built-in samples. */
export const demoRealm: RealmKey = realmSchema.parse((SAMPLE_SNAPSHOTS[0] as { realm: unknown }).realm);

/** The demo realm of an earlier build, whose stored entry now means the current demo realm. */
const EARLIER_DEMO_KEY = realmKey({ ...demoRealm, seasonId: "13" });

/**
 * The stored local realm, else the demo realm. Only a realm without origin or of an import is taken:
 * the local page must never open a live realm's ledger, whatever the stored entry says.
 */
export function initialRealm(storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage): RealmKey {
  try {
    const realm = realmSchema.parse(JSON.parse(storage?.getItem(LOCAL_REALM_KEY) ?? "null"));
    if (realm.origin !== undefined && realm.origin !== "import") return demoRealm;
    return realmKey(realm) === EARLIER_DEMO_KEY ? demoRealm : realm;
  } catch {
    return demoRealm;
  }
}
