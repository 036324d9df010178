// The local stand-in of Zarn's services (tools/zarn-standin), started for a test, with its control
// server reached over plain HTTP on 127.0.0.1.
#pragma once

#include <curl/curl.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "modules/orvane_http/transport/curl_handles.hpp"
#include "node_process.hpp"

namespace orvane::http::testing {

// Runs a Node script as a child process for a test and talks to it over loopback HTTP. The
// constructor reads the first line the process prints and takes two ports and a certificate path
// from it, so a constructed object already knows where to connect. After that each control() call
// opens its own curl handle, blocks for at most the ten seconds set here, and hands back the
// parsed JSON.
inline constexpr long kControlTimeoutMs = 10'000;

class StandinServer {
 public:
  StandinServer()
      : node_({(std::filesystem::path(__FILE__).parent_path() / "../../../tools/zarn-standin/server.mjs").string()}) {
    // Words are split at white space: "READY 5001 5002 /tmp/ca.pem" gives port 5001, control port
    // 5002 and that path.
    std::istringstream words(node_.first_line());
    std::string ready;
    words >> ready >> port_ >> control_port_ >> ca_file_;
    if (ready != "READY") throw std::runtime_error("unexpected stand-in output");
  }

  int port() const { return port_; }
  const std::string& ca_file() const { return ca_file_; }

  // One call of the control server; its JSON answer.
  nlohmann::json control(const std::string& method, const std::string& path,
                         const nlohmann::json& body = nullptr) const {
    CurlEasy handle(curl_easy_init());
    if (!handle) throw std::runtime_error("no curl handle");
    const std::string url = "http://127.0.0.1:" + std::to_string(control_port_) + path;
    const std::string text = body.is_null() ? "" : body.dump();
    std::string answer;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    // An empty string switches off proxies, including those named in environment variables, so the
    // loopback call goes direct.
    curl_easy_setopt(handle.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, kControlTimeoutMs);
    // libcurl keeps only the pointer, so text has to outlive curl_easy_perform.
    if (method == "POST") curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(
        handle.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
          static_cast<std::string*>(out)->append(data, size * count);
          return size * count;
        });
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &answer);
    // An HTTP error status still counts as CURLE_OK here, so its JSON is returned like any other.
    if (curl_easy_perform(handle.get()) != CURLE_OK) throw std::runtime_error("the stand-in's control did not answer");
    return nlohmann::json::parse(answer);
  }

 private:
  NodeProcess node_;
  int port_ = 0;
  int control_port_ = 0;
  std::string ca_file_;
};

}  // namespace orvane::http::testing
