import type { ManualCore } from "./manual-core";
import { Failure, ROUTINE_COOLDOWN_MS } from "./manual-core";
import { reconcileSnapshot } from "../inventory/reconcile";
import { normalizeSharedStash, sharedStashUrl } from "../inventory/snapshot-import";
import type { InventorySnapshot, RealmKey } from "../ledger/types";

export interface ManualRefresh {
  /** Refreshes the chosen realm's inventory from the shared stash, or joins the refresh in progress; never rejects. */
  refresh(): Promise<void>;
  /** Reads the shared stash once and commits it; rejects with a `Failure` or the repository's error. */
  readShared(owner: RealmKey, bearer: string, version: number, signal: AbortSignal): Promise<void>;
}

export function createManualRefresh(core: ManualCore): ManualRefresh {
  const { state } = core;

  const readShared = async (owner: RealmKey, bearer: string, version: number, signal: AbortSignal) => {
    core.budget(state.stashAttempts, core.view().cooldownUntil);
    // Counted before sending: a read that fails afterwards still spends the budget and starts the cooldown.
    const sentAt = core.now();
    state.stashAttempts.push(sentAt);
    core.update({ cooldownUntil: sentAt + ROUTINE_COOLDOWN_MS });
    const headers = { Authorization: `Bearer ${bearer}` };
    const answer = await core.json(await core.read(sharedStashUrl(owner), { method: "GET", headers }, "stash", signal));
    if (!core.current(version, signal)) throw new Failure("requestFailed");
    let snapshot: InventorySnapshot;
    try {
      snapshot = normalizeSharedStash(answer, owner, core.now());
    } catch {
      throw new Failure("invalidResponse");
    }
    // The realm's repository, the workspace's: the commit queues behind its check's settlements.
    const repository = core.deps.repository(owner);
    const inventory = await repository.readInventory(owner);
    if (!core.current(version, signal)) throw new Failure("requestFailed");
    await repository.commitSnapshot(snapshot, reconcileSnapshot(inventory, snapshot), () => core.current(version, signal));
    if (core.current(version, signal)) core.update({ revision: core.view().revision + 1 });
  };

  const refresh = (): Promise<void> => {
    if (state.refreshFlight !== null) return state.refreshFlight as Promise<void>;
    const view = core.view();
    if (view.busy) return Promise.resolve();
    const realm = view.realm;
    const bearer = state.token;
    if (realm === null || bearer === null) {
      core.update({ error: "chooseAccount" });
      return Promise.resolve();
    }
    if (core.now() >= state.expiresAt) {
      core.fail(new Failure("sessionExpired"), state.generation);
      return Promise.resolve();
    }
    try {
      core.budget(state.stashAttempts, view.cooldownUntil);
    } catch (error) {
      core.update({ error: (error as Failure).code });
      return Promise.resolve();
    }
    const { version, signal } = core.begin();
    const run = async () => {
      try {
        await readShared(realm, bearer, version, signal);
      } catch (error) {
        core.fail(error, version);
      } finally {
        core.finish(version);
      }
    };
    const flight: Promise<void> = run().then(() => {
      if (state.refreshFlight === flight) state.refreshFlight = null;
    });
    state.refreshFlight = flight;
    return flight;
  };

  return { refresh, readShared };
}
