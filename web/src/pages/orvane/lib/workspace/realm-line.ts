import { t } from "../../../../i18n";
import type { RealmKey } from "../ledger/types";

/** One line naming an account view: account, season, hardcore or softcore, ladder or not. */
export function realmLine(realm: RealmKey): string {
  return [
    realm.account,
    t("orvane:season", { season: realm.seasonId }),
    t(realm.hardcore ? "orvane:hardcore" : "orvane:softcore"),
    t(realm.ladder ? "orvane:ladder" : "orvane:nonLadder"),
  ].join(" · ");
}
