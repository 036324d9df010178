import { useEffect, useLayoutEffect, useReducer, useState } from "react";
import type { OperationOptions, OperationScope, OperationState, StillCurrent } from "../../lib/workspace/guarded-operation";
import { createGuardedOperations } from "../../lib/workspace/guarded-operation";

export interface GuardedOperationsView extends OperationState {
  /** Runs one operation in the scope of this render; answers whether it started. */
  run(body: (current: StillCurrent) => Promise<void>, options: OperationOptions): Promise<boolean>;
  setError(text: string | undefined): void;
}

/**
 * One operation at a time for a view, with its working flag and error in the scope it is rendered
 * with; answers that arrive after unmount or after the scope changed change nothing.
 */
export function useGuardedOperations(scope: OperationScope): GuardedOperationsView {
  const [, changed] = useReducer((count: number) => count + 1, 0);
  const [operations] = useState(() => createGuardedOperations(scope, changed));
  useLayoutEffect(() => operations.observe(scope));
  useEffect(() => {
    operations.attach();
    return () => operations.detach();
  }, [operations]);
  return {
    ...operations.state(scope),
    run: (body, options) => operations.run(scope, body, options),
    setError: (text) => operations.setError(scope, text),
  };
}
