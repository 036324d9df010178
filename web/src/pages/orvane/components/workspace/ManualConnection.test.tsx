import { act, fireEvent, render, screen } from "@testing-library/react";
import { useLayoutEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { INITIAL_VIEW, type ManualView } from "../../lib/connection/manual-core";
import { liveRealm } from "../../testing/ledger-fixtures";
import { ManualConnection } from "./ManualConnection";
import { unavailable } from "../../testing/unavailable";

const NOW = 10_000_000;

function connection() {
  return {
    signIn: vi.fn(async () => undefined),
    openSignIn: vi.fn(async () => undefined),
    finishSignIn: vi.fn(async () => undefined),
    select: vi.fn(),
    signOut: vi.fn(),
    refresh: vi.fn(async () => undefined),
  };
}

function show(view: Partial<ManualView>) {
  const fake = connection();
  const state = { ...INITIAL_VIEW, ...view };
  const result = render(<ManualConnection connection={fake} state={state} />);
  return { fake, rerender: (next: Partial<ManualView>) => result.rerender(<ManualConnection connection={fake} state={{ ...state, ...next }} />) };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const connected: Partial<ManualView> = { phase: "connected", username: "Trader", accounts: ["Main", "Alt"] };

beforeEach(() => vi.useFakeTimers({ now: NOW }));
afterEach(() => vi.useRealTimers());

describe("ManualConnection", () => {
  it("offers sign-in before a session, with every request count", () => {
    const { fake } = show({ requests: { auth: 3, stash: 1, market: 4, listing: 2 } });
    expect(screen.getByRole("region", { name: "Connect your real stash" })).toBeTruthy();
    expect(screen.getByText(/This session stays in memory/)).toBeTruthy();
    expect(screen.getByText("This session: 3 sign-in requests · 1 stash requests · 4 market requests · 2 listing writes")).toBeTruthy();
    fireEvent.click(button("Sign in to Zarn"));
    expect(fake.signIn).toHaveBeenCalledOnce();
  });

  it("keeps cancel enabled while a request of the waiting phase runs", () => {
    const { fake, rerender } = show({ phase: "waiting" });
    fireEvent.click(button("Open sign-in page"));
    fireEvent.click(button("Finish sign-in"));
    expect([fake.openSignIn, fake.finishSignIn].map((call) => call.mock.calls.length)).toEqual([1, 1]);
    rerender({ busy: true });
    expect([unavailable(button("Open sign-in page")), unavailable(button("Finish sign-in")), unavailable(button("Cancel"))]).toEqual([true, true, false]);
    fireEvent.click(button("Cancel"));
    expect(fake.signOut).toHaveBeenCalledOnce();
  });

  it("completes each select from the chosen realm, else softcore and ladder", () => {
    const { fake, rerender } = show(connected);
    const [account, mode, ladder] = screen.getAllByRole("combobox") as HTMLSelectElement[];
    expect([account!.value, mode!.value, ladder!.value]).toEqual(["", "softcore", "ladder"]);
    expect((screen.getByRole("option", { name: "Choose an account" }) as HTMLOptionElement).disabled).toBe(true);
    fireEvent.change(mode!, { target: { value: "hardcore" } });
    expect(fake.select).toHaveBeenLastCalledWith("", true, true);

    rerender({ realm: { ...liveRealm(), account: "Alt", hardcore: true, ladder: false } });
    expect([account!.value, mode!.value, ladder!.value]).toEqual(["Alt", "hardcore", "non-ladder"]);
    fireEvent.change(account!, { target: { value: "Main" } });
    expect(fake.select).toHaveBeenLastCalledWith("Main", true, false);
    fireEvent.change(ladder!, { target: { value: "ladder" } });
    expect(fake.select).toHaveBeenLastCalledWith("Alt", true, true);
  });

  it("counts the stash cooldown down each second and enables refresh at its end", () => {
    const { fake, rerender } = show({ ...connected, realm: liveRealm() });
    fireEvent.click(button("Refresh shared stash"));
    expect(fake.refresh).toHaveBeenCalledOnce();
    rerender({ cooldownUntil: NOW + 2500 });
    expect(screen.getByText("Refresh available in 3 seconds.")).toBeTruthy();
    expect(unavailable(button("Refresh shared stash"))).toBe(true);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText("Refresh available in 2 seconds.")).toBeTruthy();
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByText(/Refresh available/)).toBeNull();
    expect(unavailable(button("Refresh shared stash"))).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("counts a cooldown that starts long after the last one ended from its first frame on", () => {
    const fake = connection();
    const shown: (string | undefined)[] = [];
    function Watched({ until }: { until: number }) {
      useLayoutEffect(() => void shown.push(screen.queryByText(/Refresh available/)?.textContent));
      return <ManualConnection connection={fake} state={{ ...INITIAL_VIEW, ...connected, realm: liveRealm(), cooldownUntil: until }} />;
    }
    const { rerender } = render(<Watched until={NOW + 1000} />);
    act(() => vi.advanceTimersByTime(300_000));
    rerender(<Watched until={Date.now() + 12_000} />);
    expect(shown).toEqual(["Refresh available in 1 seconds.", "Refresh available in 12 seconds."]);
  });

  it.each<[string, Partial<ManualView>]>([
    ["no realm is chosen", connected],
    ["a request runs", { ...connected, realm: liveRealm(), busy: true }],
  ])("disables refresh while %s but never sign-out", (_name, view) => {
    show(view);
    expect([unavailable(button("Refresh shared stash")), unavailable(button("Sign out"))]).toEqual([true, false]);
  });

  it("shows the connection's error as its text", () => {
    show({ ...connected, error: "chooseAccount" });
    expect(screen.getByRole("alert").textContent).toBe("Choose one of the accounts linked to your Zarn login.");
  });
});
