/**
 * The opener plugin's page script: asks the plugin's own open command to open links that would
 * leave the page: a primary click with Ctrl or Shift held, or on a link that opens a new window, to
 * an http, https, mailto or tel address, or one of the page's own (which the framework serves over
 * http elsewhere). Clicks the page already handled, other buttons and Meta or Alt clicks are left
 * alone.
 */
import { invokeEvent } from "../../../../config/shared-constants.json";

/** The last is the page's own scheme (plugins.cpp holds it to kAssetScheme). */
const SCHEMES = ["http:", "https:", "mailto:", "tel:", "orvane:"];

window.addEventListener("click", (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
  if (!anchor || !anchor.href) return;
  if (!(anchor.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
  let url;
  try {
    url = new URL(anchor.href);
  } catch {
    return;
  }
  if (!SCHEMES.includes(url.protocol)) return;
  event.preventDefault();
  const header = JSON.stringify({ id: crypto.randomUUID(), command: "plugin:opener|open_url" });
  window.dispatchEvent(new CustomEvent(invokeEvent, { detail: header + "\n" + JSON.stringify({ url: anchor.href }) }));
});
