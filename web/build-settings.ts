import { readFileSync } from "node:fs";
import { resolve } from "node:path";

/** Build-time values shared with the host build; ORVANE_SETTINGS names another file. */
export interface BuildSettings {
  siteDomain: string;
  apiHost: string;
  companionHost: string;
}

export function readBuildSettings(): BuildSettings {
  const path = process.env.ORVANE_SETTINGS ?? resolve(import.meta.dirname, "../config/build-settings.json");
  return JSON.parse(readFileSync(path, "utf8")) as BuildSettings;
}
