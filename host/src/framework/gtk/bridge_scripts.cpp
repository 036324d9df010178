/*
 * Builds the page-side scripts. The bridge script splits a call event at its first newline into a
 * JSON header and a payload, then sends it either as a POST body, whose response is the answer, or
 * as numbered script messages. Both ways end in the same answer event, and a failed request or
 * message becomes an answer with ok false. An event whose header is absent or is not a JSON array
 * is dropped without an answer.
 */
#include "framework/gtk/bridge_scripts.hpp"

namespace orvane::framework {

// A payload of 600000 units goes as pieces of 524288 and 75712; if a cut would fall before a low
// surrogate, it moves back one unit. An empty payload still makes one piece, since the host needs
// a message to answer. Promise.all keeps the replies in piece order whichever settles first, and
// the one not marked as acknowledged holds the answer. In inflate, stream: true carries a
// character split between two chunks over to the next, and the last decode() flushes the rest.
std::string bridge_script(std::string_view launch_key) {
  return R"JS((() => {
  const key = ")JS" +
         std::string(launch_key) + R"JS(";
  const handler = window.webkit.messageHandlers.)JS" +
         std::string(kBridgeHandler) + R"JS(;
  // A reader and a decoder take the inflated text faster than a response's text() of the stream.
  const inflate = async (body) => {
    const reader = body.pipeThrough(new DecompressionStream(")JS" +
         std::string(kPacking) + R"JS(")).getReader();
    const decoder = new TextDecoder();
    let text = "";
    for (let read = await reader.read(); !read.done; read = await reader.read()) text += decoder.decode(read.value, { stream: true });
    return text + decoder.decode();
  };
  const answer = (id, ok, text, resend = false) =>
    window.dispatchEvent(new CustomEvent(")JS" +
         std::string(kAnswerEvent) + R"JS(", { detail: JSON.stringify([id, ok, resend]) + "\n" + text }));
  window.addEventListener(")JS" +
         std::string(kInvokeEvent) + R"JS(", (event) => {
    const detail = String(event.detail);
    const end = detail.indexOf("\n");
    if (end < 0) return;
    let header;
    try {
      header = JSON.parse(detail.slice(0, end));
    } catch {
      return;
    }
    if (!Array.isArray(header)) return;
    const [id, cmd, bytes, largeAnswer, base] = header;
    const baseId = typeof base === "string" ? base : "";
    const payload = bytes ? "" : detail.slice(end + 1);
    const failed = (error) => answer(id, false, String(error && error.message ? error.message : error));
    if (largeAnswer === true) {
      const query = new URLSearchParams({ ")JS" +
         std::string(kCommandParam) + R"JS(": String(cmd) });
      const headers = { ")JS" +
         std::string(kKeyHeader) + R"JS(": key };
      fetch(")JS" +
         std::string(kBodyCallPath) + R"JS(?" + query, { method: "POST", headers, body: payload })
        .then(async (response) => {
          const packed = response.headers.get(")JS" +
         std::string(kPackingHeader) + R"JS(") === ")JS" + std::string(kPacking) + R"JS(";
          const text = packed ? await inflate(response.body) : await response.text();
          answer(id, response.headers.get(")JS" +
         std::string(kOutcomeHeader) + R"JS(") === ")JS" + std::string(kSucceeded) + R"JS(", text);
        })
        .catch(failed);
      return;
    }
    // Pieces never end between the two halves of a surrogate pair, so each is well-formed text.
    const pieces = [];
    for (let at = 0; at < payload.length || pieces.length === 0; ) {
      let stop = Math.min(at + )JS" +
         std::to_string(kCallPieceLength) + R"JS(, payload.length);
      if (stop < payload.length && (payload.charCodeAt(stop) & 0xfc00) === 0xdc00) stop -= 1;
      pieces.push(payload.slice(at, stop));
      at = stop;
    }
    const kind = bytes ? "bytes" : "json";
    Promise.all(pieces.map((piece, index) => handler.postMessage([key, String(cmd), kind, piece, String(id), baseId, index, pieces.length])))
      .then((replies) => {
        // Every piece but the one that completed the call is only acknowledged.
        const reply = replies.find((r) => r[3] !== true) || replies[0];
        answer(id, reply[0] === true, String(reply[1]), reply[2] === true);
      }, failed);
  });
})();
)JS";
}

// The flag is left out when the page lists window's keys, and assigning to it has no effect.
std::string host_flag_script() {
  return R"JS(Object.defineProperty(window, "isOrvaneHost", { value: true, enumerable: false, writable: false, configurable: false });
)JS";
}

}  // namespace orvane::framework
