// The style sheet's fixture page. Inside the real window it reports its computed-style checks
// through the window host's test_report command and then closes the dialog, so that the picture
// taken afterwards shows the page itself; in a browser it leaves the verdict on the page.
import "../../../src/pages/orvane/orvane-styles";
import { invoke, isInsideHost } from "../../../src/host/host";
import { runStyleChecks } from "./style-checks";

interface FixtureGlobal {
  styleFailures?: string[];
}

function loaded(): Promise<void> {
  if (document.readyState === "complete") return Promise.resolve();
  return new Promise((done) => window.addEventListener("load", () => done(), { once: true }));
}

void loaded().then(() => {
  const failures = runStyleChecks();
  if (!isInsideHost()) {
    (globalThis as FixtureGlobal).styleFailures = failures;
    return;
  }
  for (const id of ["dialog", "backdrop"]) document.getElementById(id)?.remove();
  requestAnimationFrame(() => requestAnimationFrame(() => void invoke("test_report", { failures, stored: null })));
});
