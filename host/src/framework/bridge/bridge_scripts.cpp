#include "framework/bridge/bridge_scripts.hpp"

namespace orvane::framework {
namespace {

// Packed bytes go to the decompression stream in chunks of this many, which inflate to about 1 MB.
constexpr std::size_t kPackedChunkBytes = std::size_t{64} * 1024;

}  // namespace

std::string bridge_script(std::string_view launch_key, std::string_view post_message) {
  return R"JS((() => {
  const key = ")JS" +
         std::string(launch_key) + R"JS(";
  const post = )JS" +
         std::string(post_message) + R"JS(;
  // A packed text is base64. A stream of our own feeds the decompression stream in short chunks,
  // since it inflates each chunk into one buffer: a 15 MB ledger's text then never stands whole
  // both as bytes and as text. (It refuses the chunks of a Blob's stream in this world, "Invalid type
  // should be ArrayBuffer".) A reader and a decoder take the text faster than a response's text().
  const inflate = async (packed) => {
    const bytes = Uint8Array.fromBase64(packed);
    const source = new ReadableStream({
      start(controller) {
        for (let at = 0; at < bytes.length; at += )JS" +
         std::to_string(kPackedChunkBytes) + R"JS() controller.enqueue(bytes.subarray(at, at + )JS" +
         std::to_string(kPackedChunkBytes) + R"JS());
        controller.close();
      },
    });
    const stream = source.pipeThrough(new DecompressionStream(")JS" +
         std::string(kPacking) + R"JS("));
    const reader = stream.getReader();
    const decoder = new TextDecoder();
    let text = "";
    for (let read = await reader.read(); !read.done; read = await reader.read()) text += decoder.decode(read.value, { stream: true });
    return text + decoder.decode();
  };
  const answer = (id, ok, text, resend = false) =>
    window.dispatchEvent(new CustomEvent(")JS" +
         std::string(shared_constants::kAnswerEvent) +
         R"JS(", { detail: JSON.stringify({ id, ok, resend }) + "\n" + text }));
  window.addEventListener(")JS" +
         std::string(shared_constants::kInvokeEvent) + R"JS(", (event) => {
    const detail = String(event.detail);
    const end = detail.indexOf("\n");
    if (end < 0) return;
    let header;
    try {
      header = JSON.parse(detail.slice(0, end));
    } catch {
      return;
    }
    if (header === null || typeof header !== "object") return;
    const id = String(header.id);
    const command = String(header.command);
    const bytes = header.bytes === true;
    const base = typeof header.base === "string" ? header.base : "";
    const payload = bytes ? "" : detail.slice(end + 1);
    // Pieces never end between the two halves of a surrogate pair, so each is well-formed text.
    const pieces = [];
    for (let at = 0; at < payload.length || pieces.length === 0; ) {
      let stop = Math.min(at + )JS" +
         std::to_string(kCallPieceLength) + R"JS(, payload.length);
      if (stop < payload.length && (payload.charCodeAt(stop) & 0xfc00) === 0xdc00) stop -= 1;
      pieces.push(payload.slice(at, stop));
      at = stop;
    }
    const count = pieces.length;
    Promise.all(pieces.map((text, index) => post({ key, id, command, bytes, base, text, index, count })))
      .then(async (replies) => {
        // Every piece but the one that completed the call is only acknowledged.
        const reply = replies.find((r) => r.acknowledged !== true) || replies[0];
        const text = reply.packed === true ? await inflate(String(reply.text)) : String(reply.text);
        answer(id, reply.ok === true, text, reply.resend === true);
      })
      .catch((error) => answer(id, false, String(error && error.message ? error.message : error)));
  });
})();
)JS";
}

std::string host_flag_script() {
  return "Object.defineProperty(window, \"" + std::string(shared_constants::kHostFlag) +
         "\", { value: true, enumerable: false, writable: false, configurable: false });\n";
}

}  // namespace orvane::framework
