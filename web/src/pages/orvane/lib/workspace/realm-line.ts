import { t } from "@/i18n";
import type { RealmKey } from "../ledger/types";

export const REALM_SEPARATOR = " · ";

/** What names an account view after its account: season, hardcore or softcore, ladder or not. */
export function realmTerms(realm: RealmKey): string {
  return [
    t("orvane:season", { season: realm.seasonId }),
    t(realm.hardcore ? "orvane:hardcore" : "orvane:softcore"),
    t(realm.ladder ? "orvane:ladder" : "orvane:nonLadder"),
  ].join(REALM_SEPARATOR);
}
