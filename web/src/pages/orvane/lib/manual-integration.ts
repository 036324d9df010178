import type { ManualDependencies, ManualView } from "./manual-core";
import { createManualCore } from "./manual-core";
import type { ManualSignIn } from "./manual-sign-in";
import { createManualSignIn } from "./manual-sign-in";

export type { ManualDependencies, ManualError, ManualView } from "./manual-core";
export { Failure } from "./manual-core";

/** The page's one live connection. */
export interface ManualIntegration extends ManualSignIn {
  getSnapshot(): ManualView;
  subscribe(listener: () => void): () => void;
}

export function createManualIntegration(deps: ManualDependencies): ManualIntegration {
  const core = createManualCore(deps);
  return { getSnapshot: core.view, subscribe: core.subscribe, ...createManualSignIn(core) };
}
