/**
 * The page's only way to the native host. Outside the host (a plain browser) nothing is called:
 * `isInsideHost` is false and `invoke` rejects.
 */

export type HostArgs = Record<string, unknown>;

interface HostGlobal {
  /** Set by the host on the page's global scope; absent in a plain browser. */
  isOrvaneHost?: boolean;
}

export function isInsideHost(): boolean {
  return (globalThis as HostGlobal).isOrvaneHost === true;
}

export function invoke<T = unknown>(command: string, _args: HostArgs = {}): Promise<T> {
  if (!isInsideHost()) return Promise.reject(`${command} is only available inside the host`);
  return Promise.reject(`Command ${command} not found`);
}
