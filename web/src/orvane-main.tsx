import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { OrvaneRoot } from "./pages/orvane/orvane-root";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <OrvaneRoot />
    </StrictMode>,
  );
}
