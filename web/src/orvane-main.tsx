// First, so that the ledger the workspace opens with is asked for before React and the workspace's
// modules are evaluated.
import "./pages/orvane/load-ahead-at-start";
// The text lookup sets itself up at import, so the first render is already translated.
import "./i18n";
import "./pages/orvane/orvane-styles";
import { StrictMode, startTransition } from "react";
import { createRoot } from "react-dom/client";
import { OrvanePreviewRoot } from "./pages/orvane/OrvaneApp";

const container = document.getElementById("root");
if (container) {
  const root = createRoot(container);
  // Rendered as a transition, the first tree is built in slices that yield to the page between
  // them, rather than in one long task before anything can be painted.
  startTransition(() =>
    root.render(
      <StrictMode>
        <OrvanePreviewRoot />
      </StrictMode>,
    ),
  );
}
