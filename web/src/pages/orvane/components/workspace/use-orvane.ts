import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createOrvaneController, type OrvaneController, type OrvaneMode } from "../../lib/workspace/orvane-controller";
import type { OrvaneRepository } from "../../lib/ledger/repository";
import type { LedgerDocument, PriceProvider, RealmKey } from "../../lib/ledger/types";

/** What the page shows of one controller; a record of another controller is never written. */
interface ViewRecord {
  owner: OrvaneController;
  ledger?: LedgerDocument;
  error: string;
  pending: number;
}

export interface OrvaneBinding {
  ledger?: LedgerDocument;
  error: string;
  busy: boolean;
  controller: OrvaneController;
  /** Runs a page operation and reloads the ledger after it; answers whether the operation succeeded. */
  run(action: () => Promise<unknown>): Promise<boolean>;
  reload(): Promise<LedgerDocument>;
}

function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/**
 * Binds a controller and its realm's ledger document to the page. Results of a replaced or stopped
 * controller never reach the page, and such a controller can start no further operation.
 */
export function useOrvane(repository: OrvaneRepository, realm: RealmKey, provider?: PriceProvider, mode: OrvaneMode = "local"): OrvaneBinding {
  // The runner's results are shown as they are saved, through the reload of the controller in use.
  const onSettled = useRef<() => void>(() => undefined);
  const controller = useMemo(() => createOrvaneController(repository, realm, provider, mode, () => onSettled.current()), [repository, realm, provider, mode]);
  const active = useRef<OrvaneController | null>(null);
  const [view, setView] = useState<ViewRecord>(() => ({ owner: controller, error: "", pending: 0 }));

  /** Changes the record only while it belongs to this controller and the controller is the active one. */
  const update = useCallback(
    (change: (record: ViewRecord) => ViewRecord) => {
      if (active.current !== controller) return;
      setView((record) => (record.owner === controller ? change(record) : record));
    },
    [controller],
  );

  useEffect(() => {
    let current = true;
    active.current = controller;
    setView({ owner: controller, error: "", pending: 0 });
    // A check left by an earlier run and priced now keeps the page busy as one the user started, until its results are shown.
    let resumed = 0;
    const store = (ledger: LedgerDocument, pending = 0) => {
      if (current) update((record) => ({ ...record, ledger, pending: Math.max(0, record.pending + pending) }));
    };
    controller
      .initialize(async (resuming) => {
        if (!current) return;
        const ledger = await repository.readDocument();
        resumed = resuming ? 1 : 0;
        store(ledger, resumed);
      })
      .then(async () => {
        if (current) store(await repository.readDocument(), -resumed);
      })
      .catch((failure: unknown) => {
        if (current) update((record) => ({ ...record, error: errorText(failure), pending: Math.max(0, record.pending - resumed) }));
      });
    return () => {
      current = false;
      if (active.current === controller) active.current = null;
      controller.stop();
    };
  }, [controller, repository, update]);

  const reload = useCallback(async () => {
    try {
      const ledger = await repository.readDocument();
      update((record) => ({ ...record, ledger }));
      return ledger;
    } catch (failure) {
      update((record) => ({ ...record, error: errorText(failure) }));
      throw failure;
    }
  }, [repository, update]);

  useEffect(() => {
    // A failed read is kept as the page's error by reload itself; the check goes on.
    onSettled.current = () => void reload().catch(() => undefined);
  }, [reload]);

  const run = useCallback(
    async (action: () => Promise<unknown>) => {
      if (active.current !== controller) return false;
      update((record) => ({ ...record, pending: record.pending + 1, error: "" }));
      try {
        try {
          await action();
        } catch (failure) {
          // An operation can fail after it saved part of its work (a check's claimed jobs): the page
          // shows the ledger the failure left, beside the operation's error rather than a failed read's.
          const ledger = await repository.readDocument().catch(() => undefined);
          update((record) => ({ ...record, ledger: ledger ?? record.ledger, error: errorText(failure) }));
          return false;
        }
        // The operation itself went through: a failed reload shows its error but does not make the
        // caller believe the operation failed (a retried save would write a second record).
        await reload().catch(() => undefined);
        return true;
      } finally {
        update((record) => ({ ...record, pending: Math.max(0, record.pending - 1) }));
      }
    },
    [controller, reload, repository, update],
  );

  const own = view.owner === controller;
  return {
    ledger: own ? view.ledger : undefined,
    error: own ? view.error : "",
    busy: own && view.pending > 0,
    controller,
    run,
    reload,
  };
}
