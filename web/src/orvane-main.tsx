// The text lookup sets itself up at import, so the first render is already translated.
import "./i18n";
import "./pages/orvane/orvane-styles";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { OrvanePreviewRoot } from "./pages/orvane/OrvaneApp";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <OrvanePreviewRoot />
    </StrictMode>,
  );
}
