import { useEffect, useState } from "react";
import type { LedgerDocument } from "../lib/ledger/types";
import { nextExpiryDelay } from "../lib/workspace/workspace";

const TICK_MS = 1000;

/**
 * The current time, taken anew whenever `until` changes (a new end is counted from now, not from the
 * last tick before it) and then every second until it is reached; the timer stops itself at the end.
 */
export function useCountdownClock(until: number): number {
  const [clock, setClock] = useState(() => ({ until, now: Date.now() }));
  if (clock.until !== until) setClock({ until, now: Date.now() });
  useEffect(() => {
    if (Date.now() >= until) return;
    const timer = setInterval(() => {
      const now = Date.now();
      setClock({ until, now });
      if (now >= until) clearInterval(timer);
    }, TICK_MS);
    return () => clearInterval(timer);
  }, [until]);
  return clock.until === until ? clock.now : Date.now();
}

/**
 * A time that moves on just after the next saved estimate stops being current, so that a re-render
 * lets it age out. It only re-renders: nothing is requested.
 */
export function useExpiryClock(ledger: LedgerDocument | undefined): number {
  const [clock, setClock] = useState(() => Date.now());
  const valuations = ledger?.valuations;
  useEffect(() => {
    const delay = nextExpiryDelay(valuations && { valuations }, Date.now());
    if (delay === undefined) return;
    const timer = setTimeout(() => setClock(Date.now()), delay);
    return () => clearTimeout(timer);
  }, [valuations, clock]);
  return clock;
}
