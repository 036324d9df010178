#include "framework/gtk/bridge_scripts.hpp"

namespace orvane::framework {

std::string bridge_script(std::string_view launch_key) {
  return R"JS((() => {
  const key = ")JS" +
         std::string(launch_key) + R"JS(";
  const handler = window.webkit.messageHandlers.)JS" +
         std::string(kBridgeHandler) + R"JS(;
  const answer = (id, ok, text) =>
    window.dispatchEvent(new CustomEvent(")JS" +
         std::string(kAnswerEvent) + R"JS(", { detail: JSON.stringify([id, ok]) + "\n" + text }));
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
    const [id, cmd, bytes] = header;
    const message = [key, String(cmd), bytes ? "bytes" : "json", bytes ? "" : detail.slice(end + 1)];
    handler.postMessage(message).then(
      (reply) => answer(id, reply[0] === true, String(reply[1])),
      (error) => answer(id, false, String(error && error.message ? error.message : error)),
    );
  });
})();
)JS";
}

std::string host_flag_script() {
  return R"JS(Object.defineProperty(window, "isOrvaneHost", { value: true, enumerable: false, writable: false, configurable: false });
)JS";
}

}  // namespace orvane::framework
