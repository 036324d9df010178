/** What a caller of the live connection's fetch may give; the transport reads nothing else. */
export interface ManualRequestInit {
  method?: string;
  headers?: HeadersInit;
  body?: string | null;
  signal?: AbortSignal | null;
}

/** A fetch-style response; any status can be carried, also those a platform response would refuse. */
export interface ManualResponse {
  readonly status: number;
  readonly ok: boolean;
  readonly headers: Headers;
  text(): Promise<string>;
}

export type ManualFetch = (url: string, init?: ManualRequestInit) => Promise<ManualResponse>;

/** Statuses whose responses never carry a body. */
const NULL_BODY_STATUSES: ReadonlySet<number> = new Set([204, 205, 304]);

export function manualResponse(status: number, headers: HeadersInit, body: string | null): ManualResponse {
  const text = NULL_BODY_STATUSES.has(status) ? "" : (body ?? "");
  return {
    status,
    ok: status >= 200 && status <= 299,
    headers: new Headers(headers),
    text: () => Promise.resolve(text),
  };
}
