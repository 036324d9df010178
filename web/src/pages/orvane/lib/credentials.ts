/** Keys whose reduced form contains one of these are refused anywhere in a stored or imported record. */
export const CREDENTIAL_FRAGMENTS = ["token", "password", "secret", "authorization", "cookie", "apikey"] as const;

export const CREDENTIAL_FIELDS_MESSAGE = "Snapshot contains credential fields";

/** ASCII letters and digits only, lower-cased: "Set-Cookie" and "set_cookie" read alike. */
export function reduceKey(key: string): string {
  return key.replace(/[^A-Za-z0-9]/g, "").toLowerCase();
}

export function isCredentialKey(key: string): boolean {
  const reduced = reduceKey(key);
  return CREDENTIAL_FRAGMENTS.some((fragment) => reduced.includes(fragment));
}

/** Walks keys depth-first (never values) and raises at the first credential-like key. */
export function rejectCredentials(value: unknown): void {
  if (value === null || typeof value !== "object") return;
  if (Array.isArray(value)) {
    for (const element of value) rejectCredentials(element);
    return;
  }
  for (const [key, entry] of Object.entries(value)) {
    if (isCredentialKey(key)) throw new Error(CREDENTIAL_FIELDS_MESSAGE);
    rejectCredentials(entry);
  }
}
