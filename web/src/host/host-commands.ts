// The host's five commands, each with its arguments and answer typed: the page's only caller of
// `invoke`, so a command's name and shape are written once.
import { invoke, offerAnswerParts } from "./host";

/** What the ledger store's load answers for a key that holds a document. */
export interface HostStoredDocument {
  revision: number;
  document: unknown;
}

/** The request record the host's gateway takes. */
export interface HttpRequest {
  id: string;
  url: string;
  method: string;
  body: string | null;
  bearer: string | null;
}

/** The host's answer; `body` is empty for every status outside 200..299, since the host reads no error body. */
export interface NativeResponse {
  status: number;
  body: string;
  retryAfter: string | null;
}

/** The stored document under key, or null when the key holds none. */
export function orvaneLoad(key: string): Promise<HostStoredDocument | null> {
  return invoke<HostStoredDocument | null>("orvane_load", { key });
}

/**
 * Hands the host's last load answer to the bridge in its parts, from the parts of the document's
 * JSON text as the page would send it, so that the first save after the load goes as its changes.
 */
export function offerLoadAnswer(revision: number, documentParts: readonly string[]): void {
  offerAnswerParts([`{"revision":${revision},"document":`, ...documentParts, "}"]);
}

/** Saves the document whose JSON text is documentText, whole or in parts, under key when the stored revision is expected; answers the new revision. */
export function orvaneSave(key: string, expected: number, documentText: string | readonly string[]): Promise<number> {
  return invoke<number>("orvane_save", { key, expected }, { document: documentText });
}

export function orvaneHttpRequest(request: HttpRequest): Promise<NativeResponse> {
  return invoke<NativeResponse>("orvane_http_request", { request });
}

export function orvaneHttpCancel(id: string): Promise<unknown> {
  return invoke("orvane_http_cancel", { id });
}

/** Opens a page of Zarn's site in the system browser. */
export function orvaneOpenAuth(url: string): Promise<unknown> {
  return invoke("orvane_open_auth", { url });
}
