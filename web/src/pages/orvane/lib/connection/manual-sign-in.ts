import { z } from "zod";
import { BUILD_SETTINGS } from "@/build-settings";
import { getCurrentSeason } from "@/lib/seasons";
import { boundedText } from "../ledger/records/bounded-text";
import type { ManualCore } from "./manual-core";
import { Failure } from "./manual-core";

/** The scopes asked for, in the order the broker and the host's allow-list expect. */
export const MANUAL_SCOPES = ["openid", "profile", "account:read", "stash:read", "listing:read", "listing:create", "listing:delete"] as const;

export const BROKER = `https://${BUILD_SETTINGS.companionHost}/api/auth/oauth`;
/** A second start or finish within this time is refused, so a double press sends nothing. */
const SIGN_IN_DEBOUNCE_MS = 3_000;
/** How long a started sign-in may be finished, from the broker's start answer. */
const PENDING_SIGN_IN_MS = 600_000;
const NON_LADDER = "non-ladder";
/** The one broker page that comes over http; it alone is upgraded. */
const AUTHORIZE_PATH = "/oauth/auth";

const startAnswerSchema = z.object({ authUrl: z.string(), state: boundedText(1, 2048) });
const pollAnswerSchema = z.object({ accessToken: boundedText(1, 20_000), expiresIn: z.number().gt(0) });
const identityText = boundedText(1, 500);
const identitySchema = z.object({
  user: z.object({
    _id: identityText,
    username: identityText,
    game: z.object({
      accounts: z.array(boundedText(1, 100)).max(100),
      preferences: z
        .object({
          account: z.string().nullable().optional(),
          is_hardcore: z.boolean().optional(),
          is_ladder: z.boolean().optional(),
        })
        .optional(),
    }),
  }),
});

function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** A sign-in page the system browser may be asked to open: https on the game's site, no credentials, port 443. */
export function validAuthUrl(text: string): boolean {
  const url = parseUrl(text);
  if (url === null) return false;
  const site = BUILD_SETTINGS.siteDomain;
  return (
    url.protocol === "https:" &&
    url.username === "" &&
    url.password === "" &&
    (url.port === "" || url.port === "443") &&
    (url.hostname === site || url.hostname.endsWith(`.${site}`))
  );
}

/** The broker's sign-in address, with its one plain-http authorisation page upgraded; null when not allowed. */
export function secureAuthUrl(text: string): string | null {
  const url = parseUrl(text);
  if (url === null) return null;
  if (
    url.protocol === "http:" &&
    url.hostname === BUILD_SETTINGS.apiHost &&
    url.pathname === AUTHORIZE_PATH &&
    url.port === "" &&
    url.username === "" &&
    url.password === ""
  ) {
    url.protocol = "https:";
  }
  return validAuthUrl(url.href) ? url.href : null;
}

export interface ManualSignIn {
  signIn(): Promise<void>;
  openSignIn(): Promise<void>;
  finishSignIn(): Promise<void>;
  select(account: string, hardcore: boolean, ladder: boolean): void;
  signOut(): void;
}

export function createManualSignIn(core: ManualCore): ManualSignIn {
  const { state } = core;

  const select = (account: string, hardcore: boolean, ladder: boolean) => {
    const view = core.view();
    if (view.phase !== "connected" || !view.accounts.includes(account)) return core.update({ error: "chooseAccount" });
    core.invalidate();
    const season = getCurrentSeason(undefined, core.now())?.id.replace(/^s/, "") ?? "";
    core.update({
      realm: { ownerId: state.ownerId, account, seasonId: ladder ? season : NON_LADDER, ladder, hardcore, origin: "live" },
      busy: state.posting,
      error: null,
    });
  };

  const open = async (url: string) => {
    try {
      await core.deps.open(url);
    } catch {
      throw new Failure("browserFailed");
    }
  };

  return {
    async signIn() {
      const view = core.view();
      if (view.busy || view.phase === "connected") return;
      const startedAt = core.now();
      if (startedAt - state.lastStart < SIGN_IN_DEBOUNCE_MS) return core.update({ error: "cooldown" });
      core.invalidate();
      state.token = null;
      state.pending = null;
      state.lastStart = startedAt;
      const { version, signal } = core.begin();
      try {
        const body = JSON.stringify({ scopes: MANUAL_SCOPES });
        const response = await core.request(`${BROKER}/start`, { method: "POST", body }, "auth", signal);
        const answer = startAnswerSchema.parse(await core.json(response));
        if (!core.current(version, signal)) return;
        const authUrl = secureAuthUrl(answer.authUrl);
        if (authUrl === null) throw new Failure("invalidResponse");
        state.pending = { state: answer.state, expiresAt: core.now() + PENDING_SIGN_IN_MS };
        core.update({ phase: "waiting", authUrl });
        await open(authUrl);
      } catch (error) {
        core.fail(error, version);
      } finally {
        core.finish(version);
      }
    },

    async openSignIn() {
      const url = core.view().authUrl;
      if (url === null) return;
      const generation = state.generation;
      const unchanged = () => {
        const view = core.view();
        return state.generation === generation && view.phase === "waiting" && view.authUrl === url;
      };
      try {
        await open(url);
        if (unchanged() && core.view().error === "browserFailed") core.update({ error: null });
      } catch {
        if (unchanged()) core.update({ error: "browserFailed" });
      }
    },

    async finishSignIn() {
      const pending = state.pending;
      if (core.view().busy || pending === null) return;
      const startedAt = core.now();
      if (startedAt - state.lastCompletion < SIGN_IN_DEBOUNCE_MS) return core.update({ error: "cooldown" });
      state.lastCompletion = startedAt;
      const { version, signal } = core.begin();
      try {
        if (core.now() >= pending.expiresAt) throw new Failure("signInExpired");
        const polled = await core.request(`${BROKER}/poll/${encodeURIComponent(pending.state)}`, {}, "auth", signal);
        if (polled.status === 404) throw new Failure("notReady");
        const { accessToken, expiresIn } = pollAnswerSchema.parse(await core.json(polled));
        if (!core.current(version, signal)) return;
        const headers = { Authorization: `Bearer ${accessToken}` };
        const { user } = identitySchema.parse(await core.json(await core.request(`${BROKER}/me`, { headers }, "auth", signal)));
        if (!core.current(version, signal)) return;
        state.token = accessToken;
        state.expiresAt = core.now() + expiresIn * 1000;
        state.pending = null;
        state.ownerId = user._id;
        const accounts = [...new Set(user.game.accounts)];
        const preferences = user.game.preferences;
        const chosen = accounts.find((account) => account === preferences?.account) ?? (accounts.length === 1 ? accounts[0] : undefined);
        core.update({ phase: "connected", username: user.username, accounts, authUrl: null, error: null });
        if (chosen !== undefined) select(chosen, preferences?.is_hardcore ?? false, preferences?.is_ladder ?? true);
      } catch (error) {
        core.fail(error, version);
      } finally {
        core.finish(version);
      }
    },

    select,

    signOut() {
      core.invalidate();
      state.token = null;
      state.expiresAt = 0;
      state.ownerId = "";
      state.pending = null;
      core.update({ phase: "signed-out", busy: state.posting, error: null, username: "", accounts: [], realm: null, authUrl: null });
    },
  };
}
