// Imported first by the page's entry, so that the ledger the workspace opens with is asked for
// before the rest of the page's modules are evaluated.
import { isInsideHost } from "../../host/host";
import { isOrvaneProfile } from "../../lib/orvane-profile";
import { initialRealm } from "./lib/inventory/local-realm";
import { loadAhead } from "./lib/ledger/load-ahead";
import { realmKey } from "./lib/ledger/types";

// The page starts local: its first ledger is the local realm's, in the host's store.
if (isOrvaneProfile() && isInsideHost()) loadAhead(realmKey(initialRealm()));
