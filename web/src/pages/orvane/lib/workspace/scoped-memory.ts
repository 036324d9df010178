import type { OperationScope } from "./guarded-operation";
import { sameScope } from "./guarded-operation";

/** A remembered value together with the account view it belongs to. */
export interface Scoped<T> {
  scope: OperationScope;
  value: T;
}

/** The value while it belongs to the scope shown, else nothing. */
export const inScope = <T>(entry: Scoped<T> | undefined, scope: OperationScope): T | undefined =>
  entry !== undefined && sameScope(entry.scope, scope) ? entry.value : undefined;

/** A keyed memory of the scope shown; a value of an earlier scope is replaced, never merged. */
export function storeInScope<T>(
  entry: Scoped<ReadonlyMap<string, T>> | undefined,
  scope: OperationScope,
  key: string,
  value: T,
): Scoped<ReadonlyMap<string, T>> {
  const kept = inScope(entry, scope) ?? new Map<string, T>();
  return { scope, value: new Map(kept).set(key, value) };
}
