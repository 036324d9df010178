import { ORVANE_PROFILE_BUILD } from "../build-settings";

/** Prefix of the page's own local-storage keys. */
export const ORVANE_STORAGE_NAMESPACE = "zarnorvane-preview:v1";

/** Whether the page was built in the program's own profile; fixed at build time. */
export function isOrvaneProfile(): boolean {
  return ORVANE_PROFILE_BUILD;
}
