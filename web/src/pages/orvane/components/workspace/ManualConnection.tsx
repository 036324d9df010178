import { useState } from "react";
import { t } from "@/i18n";
import { completeChoice, type RealmChoice } from "../../lib/connection/connection-select";
import type { ManualView } from "../../lib/connection/manual-core";
import type { ManualSignIn } from "../../lib/connection/manual-sign-in";
import { secondsLeft } from "@/lib/seconds-left";
import { useCountdownClock } from "../use-clocks";
import { FilledText } from "../FilledText";
import { Button } from "../Button";

export interface ManualConnectionProps {
  connection: ManualSignIn & { refresh(): Promise<void> };
  state: ManualView;
}

const HARDCORE = "hardcore";
const SOFTCORE = "softcore";
const LADDER = "ladder";
const NON_LADDER = "non-ladder";

/** Sign-in, the choice of account and realm, and the manual stash refresh of the live connection. */
export function ManualConnection({ connection, state }: ManualConnectionProps) {
  const clock = useCountdownClock(state.cooldownUntil);
  const seconds = secondsLeft(state.cooldownUntil, clock);
  // The countdown keeps the place of its longest count, so that a count with fewer figures moves
  // nothing; it forgets it at its end.
  const [longest, setLongest] = useState(0);
  if (seconds > longest || (seconds === 0 && longest > 0)) setLongest(seconds);
  const { busy, realm } = state;
  const errorLine = state.error && (
    <p className="ov-error" role="alert">
      {t(`orvane:manual.errors.${state.error}`)}
    </p>
  );
  const select = (change: Partial<RealmChoice>) => {
    const choice = completeChoice(realm, change);
    connection.select(choice.account, choice.hardcore, choice.ladder);
  };

  return (
    <section className="ov-connection" aria-label={t("orvane:manual.title")}>
      <div>
        <h3>{t("orvane:manual.title")}</h3>
        <p>{t("orvane:manual.description")}</p>
      </div>
      {state.phase === "signed-out" && (
        <>
          <p>{t("orvane:manual.sessionNotice")}</p>
          <Button type="button" className="ov-primary" unavailable={busy} onClick={() => void connection.signIn()}>
            {t("orvane:manual.signIn")}
          </Button>
        </>
      )}
      {state.phase === "waiting" && (
        <>
          <p>{t("orvane:manual.finishHelp")}</p>
          <Button type="button" unavailable={busy} onClick={() => void connection.openSignIn()}>
            {t("orvane:manual.openBrowser")}
          </Button>
          <Button type="button" className="ov-primary" unavailable={busy} onClick={() => void connection.finishSignIn()}>
            {t("orvane:manual.finish")}
          </Button>
          <button type="button" onClick={() => connection.signOut()}>
            {t("orvane:cancel")}
          </button>
        </>
      )}
      {state.phase === "connected" && (
        <>
          <p>
            <FilledText textKey="orvane:manual.signedIn" name="name" value={state.username} />
          </p>
          <div className="ov-connection-controls">
            <label>
              {t("orvane:manual.account")}
              <select aria-label={t("orvane:manual.account")} value={realm?.account ?? ""} onChange={(event) => select({ account: event.target.value })}>
                <option value="" disabled>
                  {t("orvane:manual.chooseAccount")}
                </option>
                {state.accounts.map((account) => (
                  <option key={account} value={account}>
                    {account}
                  </option>
                ))}
              </select>
            </label>
            <label>
              {t("orvane:manual.mode")}
              <select value={realm?.hardcore ? HARDCORE : SOFTCORE} onChange={(event) => select({ hardcore: event.target.value === HARDCORE })}>
                <option value={SOFTCORE}>{t("orvane:softcore")}</option>
                <option value={HARDCORE}>{t("orvane:hardcore")}</option>
              </select>
            </label>
            <label>
              {t("orvane:manual.ladder")}
              <select value={realm?.ladder === false ? NON_LADDER : LADDER} onChange={(event) => select({ ladder: event.target.value === LADDER })}>
                <option value={LADDER}>{t("orvane:ladder")}</option>
                <option value={NON_LADDER}>{t("orvane:nonLadder")}</option>
              </select>
            </label>
            <div className="ov-refresh">
              {seconds > 0 && (
                <span className="ov-countdown">
                  <span>{t("orvane:manual.wait", { seconds })}</span>
                  <span className="ov-reserved" aria-hidden="true" data-text={t("orvane:manual.wait", { seconds: longest })} />
                </span>
              )}
              <Button type="button" className="ov-primary" unavailable={busy || !realm || seconds > 0} onClick={() => void connection.refresh()}>
                {t("orvane:manual.refresh")}
              </Button>
            </div>
            <button type="button" onClick={() => connection.signOut()}>
              {t("orvane:manual.signOut")}
            </button>
          </div>
        </>
      )}
      <small>{t("orvane:manual.requestCount", state.requests)}</small>
      {errorLine}
    </section>
  );
}
