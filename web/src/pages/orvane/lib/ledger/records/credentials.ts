import constants from "../../../../../../../config/shared-constants.json";

/** Keys whose reduced form contains one of these are refused anywhere in a stored or imported record, as the host's store refuses them. */
const CREDENTIAL_FRAGMENTS: readonly string[] = constants.credentialKeyFragments;

export const CREDENTIAL_FIELDS_MESSAGE = "Snapshot contains credential fields";

/** ASCII letters and digits only, lower-cased: "Set-Cookie" and "set_cookie" read alike. */
function reduceKey(key: string): string {
  return key.replace(/[^A-Za-z0-9]/g, "").toLowerCase();
}

/** Documents repeat the same few keys thousands of times; the answer for each is remembered. */
const KNOWN_KEYS_MAX = 10_000;
const knownKeys = new Map<string, boolean>();

export function isCredentialKey(key: string): boolean {
  let refused = knownKeys.get(key);
  if (refused === undefined) {
    const reduced = reduceKey(key);
    refused = CREDENTIAL_FRAGMENTS.some((fragment) => reduced.includes(fragment));
    if (knownKeys.size >= KNOWN_KEYS_MAX) knownKeys.clear();
    knownKeys.set(key, refused);
  }
  return refused;
}

/** Whether a credential-like key stands anywhere in the value, at any depth. */
export function holdsCredentials(value: unknown): boolean {
  if (value === null || typeof value !== "object") return false;
  if (Array.isArray(value)) return value.some(holdsCredentials);
  for (const key in value) {
    if (isCredentialKey(key) || holdsCredentials((value as Record<string, unknown>)[key])) return true;
  }
  return false;
}

/** Walks keys depth-first (never values) and raises when one is credential-like. */
export function rejectCredentials(value: unknown): void {
  if (holdsCredentials(value)) throw new Error(CREDENTIAL_FIELDS_MESSAGE);
}
