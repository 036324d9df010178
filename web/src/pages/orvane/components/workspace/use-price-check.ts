import { useRef } from "react";
import type { AffixSearch, LedgerDocument } from "../../lib/ledger/types";
import { secondsLeft } from "@/lib/seconds-left";
import { afterPaint } from "@/lib/after-paint";
import { useCountdownClock } from "../use-clocks";
import type { OrvaneBinding } from "./use-orvane";

export interface PriceCheck {
  /** Whole seconds until the market cooldown ends, by the once-per-second clock. */
  cooldownSeconds: number;
  /** Something runs or the cooldown is counting down: the price actions are disabled. */
  pricingBlocked: boolean;
  /** A check may start: nothing runs, no check is pending and the market cooldown is over by the clock. */
  mayPrice(current: LedgerDocument | undefined): current is LedgerDocument;
  /** Submits a check of the items, after the guards of `mayPrice`. */
  submitCheck(ids: readonly string[], affixSearch?: AffixSearch): void;
}

/** The price checks of one workspace: when one may start, and its submission through the binding. */
export function usePriceCheck({ ledger, busy, controller, run, reload }: OrvaneBinding, liveBusy: boolean, marketCooldownUntil: number): PriceCheck {
  const pricePending = useRef(false);
  const marketClock = useCountdownClock(marketCooldownUntil);
  const cooldownSeconds = secondsLeft(marketCooldownUntil, marketClock);

  const mayPrice = (current: LedgerDocument | undefined): current is LedgerDocument =>
    !busy && !liveBusy && !pricePending.current && Date.now() >= marketCooldownUntil && current !== undefined;

  function submitCheck(ids: readonly string[], affixSearch?: AffixSearch) {
    if (!mayPrice(ledger)) return;
    pricePending.current = true;
    void run(async () => {
      await afterPaint();
      await controller.price(ids, async () => void (await reload()), affixSearch);
    }).finally(() => {
      pricePending.current = false;
    });
  }

  return { cooldownSeconds, pricingBlocked: busy || liveBusy || cooldownSeconds > 0, mayPrice, submitCheck };
}
