#include "invoke_handler.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/main_thread.hpp"
#include "modules/orvane_http/http_requests.hpp"
#include "store/open_store.hpp"
#include "store/orvane_store.hpp"

namespace fw = orvane::framework;

namespace {

struct Answer {
  bool ok = false;
  std::string text;
};

// Sends one call through the application's dispatch and waits for its answer on this thread.
class Dispatch : public ::testing::Test {
 protected:
  Dispatch() : app_(fw::Context{}, state(), {}, orvane::invoke_handler) {}

  ~Dispatch() override { std::filesystem::remove(ledger_path()); }

  static std::string ledger_path() {
    return (std::filesystem::temp_directory_path() / ("orvane-dispatch-" + std::to_string(getpid()) + ".sqlite"))
        .string();
  }

  static fw::StateMap state() {
    fw::StateMap map;
    map.emplace<orvane::http::HttpRequests>();
    std::filesystem::remove(ledger_path());
    auto opened = orvane::store::open_store(ledger_path());
    map.emplace<orvane::store::OrvaneStore>(std::move(opened).value());
    return map;
  }

  Answer call(const std::string& name, const std::string& args, const std::string& window = "Orvane",
              bool bytes = false) {
    std::optional<Answer> answer;
    fw::CommandCall call;
    call.name = name;
    call.args_json = args;
    call.bytes_payload = bytes;
    call.window_label = window;
    call.webview_label = window;
    call.responder = fw::Responder([&](bool ok, std::string text) { answer = Answer{ok, std::move(text)}; });
    app_.dispatch(std::move(call));
    fw::run_posted_work_until([&] { return answer.has_value(); }, std::chrono::seconds(5));
    return answer.value_or(Answer{false, "no answer"});
  }

  fw::App app_;
};

}  // namespace

TEST_F(Dispatch, RefusesArgumentsItCannotTakeWithTheFrameworkTexts) {
  const std::vector<std::vector<std::string>> cases{
      {"orvane_load", "{}",
       "invalid args `key` for command `orvane_load`: command orvane_load missing required key key"},
      {"orvane_load", R"({"key":5})",
       "invalid args `key` for command `orvane_load`: invalid type: integer `5`, expected a string"},
      {"orvane_save", R"({"key":"k","expected":1.5,"document":{}})",
       "invalid args `expected` for command `orvane_save`: invalid type: floating point `1.5`, expected i64"},
      {"orvane_save", R"({"key":"k","expected":"1","document":{}})",
       "invalid args `expected` for command `orvane_save`: invalid type: string \"1\", expected i64"},
      {"orvane_save", R"({"key":"k","expected":9223372036854775808,"document":{}})",
       "invalid args `expected` for command `orvane_save`: invalid value: integer `9223372036854775808`, expected i64"},
      {"orvane_save", R"({"key":"k","expected":1e20,"document":{}})",
       "invalid args `expected` for command `orvane_save`: invalid type: floating point `1e20`, expected i64"},
      {"orvane_save", R"({"expected":"x"})",
       "invalid args `key` for command `orvane_save`: command orvane_save missing required key key"},
      {"orvane_save", R"({"key":"k","expected":0})",
       "invalid args `document` for command `orvane_save`: command orvane_save missing required key document"},
      {"orvane_http_cancel", R"({"id":null})",
       "invalid args `id` for command `orvane_http_cancel`: invalid type: null, expected a string"},
      {"orvane_http_request", "{}",
       "invalid args `request` for command `orvane_http_request`: command orvane_http_request missing required key "
       "request"},
      {"orvane_http_request", R"({"request":{}})",
       "invalid args `request` for command `orvane_http_request`: missing field `id`"},
      {"orvane_open_auth", R"({"url":["x"]})",
       "invalid args `url` for command `orvane_open_auth`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c[0], c[1], "elsewhere");
    EXPECT_FALSE(answer.ok) << c[0] << " " << c[1];
    EXPECT_EQ(answer.text, c[2]) << c[0] << " " << c[1];
  }
}

TEST_F(Dispatch, ArgumentTextTheReaderRefusesNamesTheFirstKeyWithTheReadersMessage) {
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const std::vector<std::vector<std::string>> cases{
      {"orvane_load", R"({"key":"k","n":1e400})",
       "invalid args `key` for command `orvane_load`: number out of range at line 1 column 16"},
      {"orvane_save", R"({"key":"k","expected":0,"document":{}} x)",
       "invalid args `key` for command `orvane_save`: trailing characters at line 1 column 40"},
      {"orvane_http_request", R"({"request":)" + deep + "}",
       "invalid args `request` for command `orvane_http_request`: recursion limit exceeded at line 1 column 138"},
      {"orvane_open_auth", "",
       "invalid args `url` for command `orvane_open_auth`: EOF while parsing a value at line 1 "
       "column 0"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c[0], c[1]);
    EXPECT_FALSE(answer.ok) << c[1];
    EXPECT_EQ(answer.text, c[2]) << c[1];
  }
}

TEST_F(Dispatch, BytesPayloadNamesTheFirstKey) {
  EXPECT_EQ(call("orvane_load", "", "Orvane", true).text,
            "invalid args `key` for command `orvane_load`: command orvane_load expected a value for key key but the "
            "IPC call used a bytes payload");
}

TEST_F(Dispatch, UnknownNamesAreNotFoundByteForByte) {
  for (const char* name : {"orvane_delete", "Orvane_load", "orvane_load ", ""}) {
    EXPECT_EQ(call(name, R"({"key":"k"})").text, "Command " + std::string(name) + " not found");
  }
}

TEST_F(Dispatch, TheWindowIsCheckedAfterTheArgumentsAndBeforeTheBody) {
  EXPECT_EQ(call("orvane_load", R"({"key":"k","extra":1})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":-1,"document":null})", "Other").text,
            "Orvane window required");
  EXPECT_EQ(call("orvane_http_cancel", R"({"id":"x"})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_open_auth", R"({"url":"https://x"})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_http_request", R"({"request":["id","https://x","GET",null,null]})", "Other").text,
            "NOT_DISPATCHED:Orvane window required");
  // Before the checks of the body: an id or an address the body would refuse.
  EXPECT_EQ(call("orvane_http_cancel", R"({"id":""})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_http_cancel", R"({"id":"x"})", "orvane").text, "Orvane window required");
  EXPECT_EQ(call("orvane_open_auth", R"({"url":"https://zarn.example/"})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_open_auth", "{\"url\":\"javascript:alert(1)\"}", "Other").text, "Orvane window required");
}

TEST_F(Dispatch, StoreAnswersKeepTheirKeyOrderAndSavesFollowEachOther) {
  const std::string document = R"({"version":1,"realmKey":"k","inventory":{},"jobs":[],"valuations":[],)"
                               R"("alerts":[],"attempts":[],"snapshots":[],"history":[]})";
  EXPECT_EQ(call("orvane_load", R"({"key":"k"})").text, "null");
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":0,"document":)" + document + "}").text, "1");
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":1,"document":)" + document + "}").text, "2");
  const auto loaded = call("orvane_load", R"({"key":"k","extra":true})");
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.text.starts_with(R"({"revision":2,"document":{)")) << loaded.text;
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":-1,"document":{}})", "Other").text, "Orvane window required");
}
