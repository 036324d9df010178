import type { ManualView } from "./manual-core";
import type { ManualIntegration } from "./manual-integration";
import { createNativeManualIntegration } from "./native-manual";

/** The live connection's published state, as the application root reads it. */
export type LiveView = ManualView;

/** The live connection as the application root uses it. */
export type LiveConnection = ManualIntegration;

/** The live connection of the host build: sign-in, stash, market and listings through the host. */
export function createLiveConnection(): LiveConnection {
  return createNativeManualIntegration();
}
