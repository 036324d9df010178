import { MarketSearchError } from "../market/market-search-error";
import type { ManualCore } from "./manual-core";
import { Failure, ROUTINE_COOLDOWN_MS } from "./manual-core";
import { marketSearchUrl } from "../market/market-prices";
import type { MarketSearch } from "../market/market-provider";
import { createMarketPriceProvider } from "../market/market-provider";
import type { OrvaneRepository } from "../ledger/repository";
import type { PriceProvider, PriceRequest, RealmKey } from "../ledger/types";
import { PartialPriceError, realmKey } from "../ledger/types";

export const ANOTHER_REQUEST_RUNNING = "Another manual request is running";
export const PRICE_CHECK_CANCELLED = "Price check cancelled";
export const SIGN_IN_TO_PRICE = "Sign in to this account before checking prices";

/** Makes the live price provider of one realm: market searches through the connection's market lane. */
export function createManualPriceProvider(core: ManualCore, owner: RealmKey, repository: OrvaneRepository): Required<PriceProvider> {
  const { state } = core;
  const ownerKey = realmKey(owner);
  const providerGeneration = state.generation;
  let startedBatch = false;

  const servesOwner = () => {
    const realm = core.view().realm;
    return realm !== null && realmKey(realm) === ownerKey && state.token !== null;
  };

  const search: MarketSearch = async (item, realm, signal, affixSearch) => {
    if (!servesOwner() || realmKey(realm) !== ownerKey) throw new Failure("chooseAccount");
    if (core.now() >= state.expiresAt) throw new Failure("sessionExpired");
    // The cooldown spaces batches, not the searches inside one; it starts even if the hourly budget then refuses.
    if (!startedBatch) {
      const at = core.now();
      if (at < core.view().marketCooldownUntil) throw new Failure("cooldown");
      startedBatch = true;
      core.update({ marketCooldownUntil: at + ROUTINE_COOLDOWN_MS });
    }
    const headers = { Authorization: `Bearer ${state.token}` };
    const response = await core.request(marketSearchUrl(item, realm, affixSearch), { method: "GET", headers }, "market", signal);
    if (response.status === 400 || response.status === 422) throw new MarketSearchError("invalidMarketQuery");
    try {
      return await core.json(response);
    } catch (error) {
      if (error instanceof Failure && error.code === "invalidResponse") throw new MarketSearchError("invalidResponse");
      throw error;
    }
  };

  const inner = createMarketPriceProvider({ repository, clock: core.now, search });

  return {
    assertReady() {
      if (providerGeneration !== state.generation || !servesOwner()) throw new Failure("chooseAccount");
      if (core.view().busy) throw new Error(ANOTHER_REQUEST_RUNNING);
      try {
        if (core.now() >= state.expiresAt) throw new Failure("sessionExpired");
        core.budget(state.marketAttempts, core.view().marketCooldownUntil);
      } catch (error) {
        core.fail(error, providerGeneration);
        throw error;
      }
    },

    async price(requests: readonly PriceRequest[], outsideSignal: AbortSignal) {
      if (outsideSignal.aborted) throw new Error(PRICE_CHECK_CANCELLED);
      if (providerGeneration !== state.generation) throw new Failure("chooseAccount");
      if (core.view().busy) throw new Error(ANOTHER_REQUEST_RUNNING);
      if (!servesOwner()) throw new Error(SIGN_IN_TO_PRICE);
      const { version, signal } = core.begin();
      const operation = state.active!;
      const forward = () => operation.abort();
      outsideSignal.addEventListener("abort", forward, { once: true });
      startedBatch = false;
      try {
        if (core.now() >= state.expiresAt) throw new Failure("sessionExpired");
        const results = await inner.price(requests, signal);
        if (!core.current(version, signal)) throw new Error(PRICE_CHECK_CANCELLED);
        return results;
      } catch (error) {
        if (core.current(version, signal)) {
          if (!(error instanceof PartialPriceError)) core.fail(error, version);
          else if (error.failure !== undefined) core.fail(error.failure, version);
        }
        throw error;
      } finally {
        outsideSignal.removeEventListener("abort", forward);
        core.finish(version);
      }
    },

    canSettle(request: PriceRequest) {
      return (
        providerGeneration === state.generation &&
        core.view().phase === "connected" &&
        core.now() < state.expiresAt &&
        servesOwner() &&
        realmKey(request.realm) === ownerKey
      );
    },
  };
}
