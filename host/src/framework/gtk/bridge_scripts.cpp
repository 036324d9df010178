#include "framework/gtk/bridge_scripts.hpp"

namespace orvane::framework {

std::string bridge_script(std::string_view launch_key) {
  return R"JS((() => {
  const key = ")JS" +
         std::string(launch_key) + R"JS(";
  const handler = window.webkit.messageHandlers.)JS" +
         std::string(kBridgeHandler) + R"JS(;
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
    if (largeAnswer === true || payload.length >= )JS" +
         std::to_string(kBodyCallMinLength) + R"JS() {
      const query = new URLSearchParams({ ")JS" +
         std::string(kCommandParam) + R"JS(": String(cmd), ")JS" + std::string(kIdParam) + R"JS(": String(id), ")JS" +
         std::string(kBaseParam) + R"JS(": baseId });
      const headers = { ")JS" +
         std::string(kKeyHeader) + R"JS(": key };
      fetch(")JS" +
         std::string(kBodyCallPath) + R"JS(?" + query, { method: "POST", headers, body: payload })
        .then(async (response) => {
          const outcome = response.headers.get(")JS" +
         std::string(kOutcomeHeader) + R"JS(");
          answer(id, outcome === ")JS" +
         std::string(kSucceeded) + R"JS(", await response.text(), outcome === ")JS" + std::string(kResend) + R"JS(");
        })
        .catch(failed);
      return;
    }
    handler
      .postMessage([key, String(cmd), bytes ? "bytes" : "json", payload, String(id), baseId])
      .then((reply) => answer(id, reply[0] === true, String(reply[1]), reply[2] === true), failed);
  });
})();
)JS";
}

std::string host_flag_script() {
  return R"JS(Object.defineProperty(window, "isOrvaneHost", { value: true, enumerable: false, writable: false, configurable: false });
)JS";
}

}  // namespace orvane::framework
