// Starts the local HTTPS test servers (https_test_server.mjs) with a certificate authority made for
// this run, and routes test clients to them: the configured host names are mapped to 127.0.0.1 and the
// test authority is trusted, through options that only this test code sets on a built client.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_settings.hpp"
#include "modules/orvane_http/transport/curl_handles.hpp"
#include "modules/orvane_http/transport/http_client.hpp"
#include "node_process.hpp"

namespace orvane::http::testing {

// Runs a program with an argument vector (no shell) and waits for it; true when it exited with 0.
inline bool run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TestHttpsServer {
 public:
  TestHttpsServer() {
    // Under TMPDIR when set, so a caller that ends without destructors can still remove it.
    std::string dir_template = (std::filesystem::temp_directory_path() / "orvane-https-XXXXXX").string();
    if (mkdtemp(dir_template.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = dir_template;
    make_certificates();
    start_node();
  }
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;
  ~TestHttpsServer() {
    node_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  int http2_port() const { return http2_port_; }
  int raw_port() const { return raw_port_; }
  int proxy_port() const { return proxy_port_; }
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }

 private:
  void make_certificates() {
    const auto path = [&](const char* name) { return (dir_ / name).string(); };
    std::ofstream(path("server.ext")) << "subjectAltName=DNS:" << build_settings::kApiHost
                                      << ",DNS:" << build_settings::kCompanionHost << "\n"
                                      << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                      << "extendedKeyUsage=serverAuth\n";
    const bool ok = run_program({"openssl",
                                 "req",
                                 "-x509",
                                 "-newkey",
                                 "ec",
                                 "-pkeyopt",
                                 "ec_paramgen_curve:prime256v1",
                                 "-nodes",
                                 "-keyout",
                                 path("ca.key"),
                                 "-out",
                                 path("ca.pem"),
                                 "-days",
                                 "1",
                                 "-subj",
                                 "/CN=Orvane test authority",
                                 "-addext",
                                 "basicConstraints=critical,CA:TRUE",
                                 "-addext",
                                 "keyUsage=critical,keyCertSign"}) &&
                    run_program({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-keyout", path("server.key"), "-out", path("server.csr"), "-subj",
                                 std::string("/CN=") + build_settings::kApiHost}) &&
                    run_program({"openssl", "x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey",
                                 path("ca.key"), "-CAcreateserial", "-out", path("server.pem"), "-days", "1",
                                 "-extfile", path("server.ext")});
    if (!ok) throw std::runtime_error("could not make the test certificates");
  }

  void start_node() {
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "https_test_server.mjs").string();
    node_ = std::make_unique<NodeProcess>(std::vector<std::string>{script, (dir_ / "server.key").string(),
                                                                   (dir_ / "server.pem").string(),
                                                                   std::string(build_settings::kApiHost) + ":443"});
    std::istringstream words(node_->first_line());
    std::string ready;
    words >> ready >> http2_port_ >> raw_port_ >> proxy_port_;
    if (ready != "READY") throw std::runtime_error("unexpected test server output");
  }

  std::filesystem::path dir_;
  std::unique_ptr<NodeProcess> node_;
  int http2_port_ = 0;
  int raw_port_ = 0;
  int proxy_port_ = 0;
};

// Builds clients as the command does, then points the configured host names at one local port and
// trusts the test authority; a proxy from the environment is switched off so nothing leaves loopback.
class LoopbackClients {
 public:
  LoopbackClients(const TestHttpsServer& server, int port) : LoopbackClients(server.ca_file(), port) {}
  LoopbackClients(std::string ca_file, int port) : ca_file_(std::move(ca_file)) {
    for (const char* host : {build_settings::kApiHost, build_settings::kCompanionHost}) {
      const std::string rule = std::string(host) + ":443:127.0.0.1:" + std::to_string(port);
      append_header(connect_to_, rule.c_str());
    }
  }

  // Keeps the command's time-out unless the test asks for a shorter one.
  ClientResult build(std::chrono::milliseconds timeout) const {
    ClientResult client = build_manual_client(timeout_override_.count() > 0 ? timeout_override_ : timeout);
    if (auto* built = std::get_if<HttpClient>(&client)) {
      CURL* handle = built->native_handle();
      curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to_.get());
      curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file_.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXY, "");
    }
    return client;
  }

  void set_timeout(std::chrono::milliseconds timeout) { timeout_override_ = timeout; }

 private:
  std::string ca_file_;
  CurlSlist connect_to_;
  std::chrono::milliseconds timeout_override_{0};
};

}  // namespace orvane::http::testing
