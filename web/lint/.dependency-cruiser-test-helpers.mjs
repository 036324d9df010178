// What the ledger's tests take from the shared test helpers (npm run check:folders): only the helpers
// that build on the ledger alone, and the one that takes a snapshot in as the intake does, through the
// inventory's reconciling.
import { CRUISE_OPTIONS, LIB } from "./.dependency-cruiser.mjs";

const TESTING = "^src/pages/orvane/testing/";
const LEDGER_HELPERS = `${TESTING}(ledger-fixtures|text-limits|deferred|type-checked|fake-store)\\.ts$`;
const SNAPSHOT_INTAKE = `${TESTING}seeded-repository\\.ts$`;
const OTHER_DOMAIN = `${LIB}(?!ledger/)[^/]+/`;

export default {
  forbidden: [
    {
      name: "ledger-test-helpers",
      comment: "The ledger's tests take only the helpers that build on the ledger, and the snapshot intake.",
      severity: "error",
      from: { path: `${LIB}ledger/` },
      to: { path: TESTING, pathNot: [LEDGER_HELPERS, SNAPSHOT_INTAKE] },
    },
    {
      name: "ledger-helpers-ground-floor",
      comment: "The helpers of the ledger's tests import no domain folder but the ledger.",
      severity: "error",
      from: { path: LEDGER_HELPERS },
      to: { path: OTHER_DOMAIN },
    },
  ],
  options: { ...CRUISE_OPTIONS, includeOnly: [LIB, TESTING] },
};
