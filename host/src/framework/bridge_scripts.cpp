/*
 * Builds the script texts that link the page to the host: one turns call events into script
 * messages and their replies into answer events, the other sets a flag.
 */
#include "framework/bridge_scripts.hpp"

namespace orvane::framework {

// The key lands between double quotes unescaped, so it must hold no quote, backslash or line
// break. A rejected message still yields an answer, with ok false and the error's text.
std::string bridge_script(std::string_view launch_key) {
  return R"JS((() => {
  const key = ")JS" + std::string(launch_key) + R"JS(";
  const handler = window.webkit.messageHandlers.)JS" + std::string(kBridgeHandler) + R"JS(;
  const answer = (id, ok, text) =>
    window.dispatchEvent(new CustomEvent(")JS" + std::string(kAnswerEvent) + R"JS(", { detail: JSON.stringify({ id, ok, text }) }));
  window.addEventListener(")JS" + std::string(kInvokeEvent) + R"JS(", (event) => {
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (call === null || typeof call !== "object") return;
    const message = [key, String(call.cmd), call.bytes ? "bytes" : "json", call.bytes ? "" : String(call.payload)];
    handler.postMessage(message).then(
      (reply) => answer(call.id, reply[0] === true, String(reply[1])),
      (error) => answer(call.id, false, String(error && error.message ? error.message : error)),
    );
  });
})();
)JS";
}

// Neither writable nor configurable, so later page scripts can't change or remove the flag.
std::string host_flag_script() {
  return R"JS(Object.defineProperty(window, "isOrvaneHost", { value: true, enumerable: false, writable: false, configurable: false });
)JS";
}

}  // namespace orvane::framework
