// The page's entry imports this first: the ledger the workspace opens with is loaded ahead (see
// lib/ledger/load-ahead.ts) once the few modules that name it are evaluated, before React and the
// workspace's own.
import { isInsideHost } from "../../host/host";
import { isOrvaneProfile } from "../../lib/orvane-profile";
import { initialRealm } from "./lib/inventory/local-realm";
import { loadAhead } from "./lib/ledger/load-ahead";
import { realmKey } from "./lib/ledger/types";

// The page starts local: its first ledger is the local realm's, in the host's store.
if (isOrvaneProfile() && isInsideHost()) loadAhead(realmKey(initialRealm()));
