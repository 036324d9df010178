import "./pages/orvane/orvane-styles";
import { nextTurn } from "./lib/page-turns";

/**
 * The page's one script is evaluated in stages, each a task of its own: the modules a stage imports
 * are compiled and run when it imports them, not with the script, so that no single task holds the
 * page for the whole script and the host's first answer is taken in between. The task that runs the
 * script itself compiles the whole of it, so it runs nothing else.
 */
async function start(container: HTMLElement): Promise<void> {
  await nextTurn();
  // First, so that the ledger the workspace opens with is asked for before React and the workspace's
  // modules are evaluated.
  await import("./pages/orvane/load-ahead-at-start");
  await nextTurn();
  // The text lookup sets itself up at import, so the first render is already translated.
  await import("./i18n");
  const [{ StrictMode, startTransition }, { createRoot }] = await Promise.all([import("react"), import("react-dom/client")]);
  await nextTurn();
  // The game's tables, the largest of the workspace's modules to run, in a stage of their own.
  await Promise.all([import("./game/market/stat-options"), import("./game/tables/items"), import("./game/item-types/item-types")]);
  await nextTurn();
  const { OrvanePreviewRoot } = await import("./pages/orvane/OrvaneApp");
  await nextTurn();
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

const container = document.getElementById("root");
if (container) void start(container);
