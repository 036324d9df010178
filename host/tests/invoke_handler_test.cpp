/*
 * Drives the application's commands through its dispatch and compares the answers word for word,
 * with a ledger file on disk behind the store commands. The fixture opens an empty ledger for each
 * test. Its call helper wraps plain strings as a command call and hands it to answer_to, which
 * runs posted work on this thread until the responder has been given an answer. The cases pin
 * which refusal wins: arguments before the window, the window before the command's own checks.
 * Saves within a test share one store, so an accepted save moves the revision the next must name.
 * The last test also plays the bridge's part, keeping texts in a CallBase and rebuilding calls
 * from changes.
 */
#include "invoke_handler.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/app.hpp"
#include "framework/bridge/call_base.hpp"
#include "framework/bridge/call_pieces.hpp"
#include "framework/platform/main_thread.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "modules/orvane_http/http_requests.hpp"
#include "store/open_store.hpp"
#include "store/orvane_store.hpp"

namespace fw = orvane::framework;

namespace {

// The part of fw::Answer that most tests compare. It drops what the bridge is to keep, so a test
// that looks at kept, kept_text or note has to use answer_to instead.
struct Answer {
  bool ok = false;
  std::string text;
};

// Sends one call through the application's dispatch and waits for its answer on this thread.
class Dispatch : public ::testing::Test {
 protected:
  // state() runs while app_ is still being built, which works because it and ledger_path() are
  // static and touch no member of the fixture.
  Dispatch() : app_(fw::Context{}, state(), {}, orvane::invoke_handler) {}

  // This body runs before app_ is destroyed, so the file's name is removed while the app and its
  // state still exist. A file that is already gone is no error for remove.
  ~Dispatch() override { std::filesystem::remove(ledger_path()); }

  static std::string ledger_path() {
    // The process id keeps test processes that run side by side off each other's ledger. Tests
    // within one process share the path and take turns with it, each starting by removing the
    // file.
    return (std::filesystem::temp_directory_path() / ("orvane-dispatch-" + std::to_string(getpid()) + ".sqlite"))
        .string();
  }

  static fw::StateMap state() {
    fw::StateMap map;
    map.emplace<orvane::http::HttpRequests>();
    // Has to come before open_store: a ledger left behind by an earlier run would bring its rows
    // along, and the saves that expect revision 0 would then meet a conflict.
    std::filesystem::remove(ledger_path());
    auto opened = orvane::store::open_store(ledger_path());
    map.emplace<orvane::store::OrvaneStore>(std::move(opened).value());
    return map;
  }

  // The default window is the label the commands accept, so a test names another one just to
  // provoke the window refusal. With bytes set, the call is marked as having come with a bytes
  // payload, whatever args holds.
  Answer call(const std::string& name, const std::string& args, const std::string& window = "Orvane",
              bool bytes = false) {
    fw::CommandCall call;
    call.name = name;
    call.args_json = args;
    call.bytes_payload = bytes;
    // Both labels get the same name, so these tests do not tell which of the two a command looks
    // at.
    call.window_label = window;
    call.webview_label = window;
    auto answer = answer_to(std::move(call));
    return {answer.ok, std::move(answer.text)};
  }

  // The whole answer to call, what the bridge is to keep included.
  fw::Answer answer_to(fw::CommandCall call) {
    std::optional<fw::Answer> answer;
    // The responder writes into a local of this function by reference, so the function has to stay
    // in its wait until the answer has been given.
    call.responder = fw::Responder([&](fw::Answer given) { answer = std::move(given); });
    app_.dispatch(std::move(call));
    // A command may answer from work it posts to the main thread. This thread plays that part, so
    // the work must be run here or such an answer would not arrive; the limit is five seconds.
    fw::run_posted_work_until([&] { return answer.has_value(); }, std::chrono::seconds(5));
    // When the time runs out the caller gets a failed answer with a text of its own, so the
    // comparison fails and shows why instead of reading an empty optional.
    return answer ? std::move(*answer) : fw::Answer{false, "no answer"};
  }

  fw::App app_;
};

}  // namespace

TEST_F(Dispatch, RefusesArgumentsItCannotTakeWithTheFrameworkTexts) {
  // Each case is the command, its arguments and the whole refusal. Arguments are judged in the
  // order key, expected, document: {"expected":"x"} is refused for its missing key although
  // expected has the wrong type too. The integer 9223372036854775808 is one above the largest i64,
  // hence "invalid value", while 1.5 and 1e20 are floating point and so "invalid type", quoted as
  // they were spelled.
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
    // The window is a wrong one on purpose: getting the argument text back shows that the
    // arguments are judged before the window.
    const auto answer = call(c[0], c[1], "elsewhere");
    EXPECT_FALSE(answer.ok) << c[0] << " " << c[1];
    EXPECT_EQ(answer.text, c[2]) << c[0] << " " << c[1];
  }
}

// The argument named is the one whose value held the fault; a fault outside every argument's value
// is the first argument's.
TEST_F(Dispatch, ArgumentTextTheReaderRefusesNamesTheArgumentItCouldNotReadWithTheReadersMessage) {
  // One level more than the reader takes once the object around it is counted. The prefix
  // {"request": is 11 characters long and is level 1, so the 127th bracket opens level 128 and is
  // refused at column 11 + 127 = 138.
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  // Columns count from 1 and point at the fault. In {"document":[1,], the closing bracket after
  // the stray comma is character 16; a number out of range is placed at its first digit, as with
  // 1e400 at column 23. Faults in the unknown members n and x, in a member's name or after the
  // closing brace belong to no argument's value and so fall to key. Empty text fails at column 0.
  const std::vector<std::vector<std::string>> cases{
      {"orvane_load", R"({"key":"k","n":1e400})",
       "invalid args `key` for command `orvane_load`: number out of range at line 1 column 16"},
      {"orvane_save", R"({"key":"k","expected":0,"document":{}} x)",
       "invalid args `key` for command `orvane_save`: trailing characters at line 1 column 40"},
      {"orvane_save", R"({"key":"k","expected":0,"document":{"note":"2 HR \ud800"}})",
       "invalid args `document` for command `orvane_save`: invalid unicode code point at line 1 column 56"},
      {"orvane_save", R"({"document":[1,],"key":"k","expected":0})",
       "invalid args `document` for command `orvane_save`: trailing comma at line 1 column 16"},
      {"orvane_save", R"({"key":"k","expected":1e400,"document":{}})",
       "invalid args `expected` for command `orvane_save`: number out of range at line 1 column 23"},
      {"orvane_save", R"({"key":"k\udc00","expected":0,"document":{}})",
       "invalid args `key` for command `orvane_save`: invalid unicode code point at line 1 column 16"},
      {"orvane_save", R"({"key":"k","expected":0,"x":"\ud800","document":{}})",
       "invalid args `key` for command `orvane_save`: invalid unicode code point at line 1 column 36"},
      {"orvane_save", R"({"key":"k","expected":0,"document\ud800":{}})",
       "invalid args `key` for command `orvane_save`: invalid unicode code point at line 1 column 40"},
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
  // The argument text is empty here as well, yet the answer is not the reader's EOF message: the
  // payload's kind is judged before the text is read.
  EXPECT_EQ(call("orvane_load", "", "Orvane", true).text,
            "invalid args `key` for command `orvane_load`: command orvane_load expected a value for key key but the "
            "IPC call used a bytes payload");
}

TEST_F(Dispatch, UnknownNamesAreNotFoundByteForByte) {
  // A missing name, another case, a trailing space and the empty name: names are neither trimmed
  // nor folded, and the text quotes them as sent. The arguments would suit orvane_load, so the
  // name alone is at fault.
  for (const char* name : {"orvane_delete", "Orvane_load", "orvane_load ", ""}) {
    EXPECT_EQ(call(name, R"({"key":"k"})").text, "Command " + std::string(name) + " not found");
  }
}

TEST_F(Dispatch, TheWindowIsCheckedAfterTheArgumentsAndBeforeTheBody) {
  // The unknown member extra does not stop the call at the arguments; it gets as far as the window
  // check.
  EXPECT_EQ(call("orvane_load", R"({"key":"k","extra":1})", "Other").text, "Orvane window required");
  // A revision of -1 and a null document pass as arguments, since they have a readable type. The
  // save itself refuses such values, but after the window check.
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":-1,"document":null})", "Other").text,
            "Orvane window required");
  EXPECT_EQ(call("orvane_http_cancel", R"({"id":"x"})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_open_auth", R"({"url":"https://x"})", "Other").text, "Orvane window required");
  // This command alone puts NOT_DISPATCHED: before the window text. The request is given as a
  // sequence of its five fields instead of an object, and that form gets past the arguments too.
  EXPECT_EQ(call("orvane_http_request", R"({"request":["id","https://x","GET",null,null]})", "Other").text,
            "NOT_DISPATCHED:Orvane window required");
  // Before the checks of the body: an id or an address the body would refuse.
  EXPECT_EQ(call("orvane_http_cancel", R"({"id":""})", "Other").text, "Orvane window required");
  // The label is compared with its case: orvane is not Orvane.
  EXPECT_EQ(call("orvane_http_cancel", R"({"id":"x"})", "orvane").text, "Orvane window required");
  EXPECT_EQ(call("orvane_open_auth", R"({"url":"https://zarn.example/"})", "Other").text, "Orvane window required");
  EXPECT_EQ(call("orvane_open_auth", "{\"url\":\"javascript:alert(1)\"}", "Other").text, "Orvane window required");
}

TEST_F(Dispatch, StoreAnswersKeepTheirKeyOrderAndSavesFollowEachOther) {
  const std::string document = R"({"version":1,"realmKey":"k","inventory":{},"jobs":[],"valuations":[],)"
                               R"("alerts":[],"attempts":[],"snapshots":[],"history":[]})";
  // A key without a stored row loads as null. Such a key counts as revision 0, so the first save
  // has to expect 0 and answers 1, and the next expects 1 and answers 2.
  EXPECT_EQ(call("orvane_load", R"({"key":"k"})").text, "null");
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":0,"document":)" + document + "}").text, "1");
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":1,"document":)" + document + "}").text, "2");
  const auto loaded = call("orvane_load", R"({"key":"k","extra":true})");
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.text.starts_with(R"({"revision":2,"document":{)")) << loaded.text;
  // The revision, the document and the window are all wrong here; the window is the one reported.
  EXPECT_EQ(call("orvane_save", R"({"key":"k","expected":-1,"document":{}})", "Other").text, "Orvane window required");
}

namespace {

// A ledger document under key in the page's member order, with extra members before the closing brace.
std::string page_ledger(std::string_view key, std::string_view extra = "") {
  return std::string(R"({"version":1,"realmKey":")") + std::string(key) +
         R"(","inventory":{},"jobs":[],"valuations":[],"alerts":[],"attempts":[],"snapshots":[],"history":[])" +
         std::string(extra) + "}";
}

std::string save_args(std::string_view key, std::string_view expected, const std::string& document) {
  // Revision and document are pasted in unchecked, so a case can send any spelling. With a
  // one-letter key and a one-digit revision the prefix is 35 characters, so the document starts at
  // column 36; the stray comma's bracket, character 19 of its document, is reported at 35 + 19 =
  // 54.
  return std::string(R"({"key":")") + std::string(key) + R"(","expected":)" + std::string(expected) +
         R"(,"document":)" + document + "}";
}

}  // namespace

// The save's first refusal for inputs with one fault or two, in the order the command checks them:
// the arguments (the reader's faults first), the window, credential keys, the key and revision, the
// shape, the stored revision. The answers were taken from the save that read the document into a
// value first; an accepted document is stored as the reader and writer make it.
TEST_F(Dispatch, SaveGivesTheFirstRefusalOfItsInput) {
  const std::string credential = "Orvane document contains credential fields";
  const std::string invalid = "Invalid Orvane document or realm";
  const std::string conflict = "Storage conflict: refresh and retry";
  const std::string long_key(2501, 'k');
  // The arguments object and the document take two levels, so these arrays reach level 127, the
  // deepest that is accepted. The case that wraps them in one more array reaches 128 and is
  // refused.
  const std::string deep_125 = std::string(125, '[') + std::string(125, ']');
  struct Case {
    std::string key;  // of the row the accepted document is stored under
    std::string args;
    std::string answer;
  };
  const std::vector<Case> cases{
      {"a", save_args("a", "0", page_ledger("a", R"(,"threshold":{"value":0.1,"currency":"HR","version":1})")), "1"},
      {"b",
       " {\n \"key\" : \"b\" ,\t\"expected\":0,\r\n\"document\" : " + page_ledger("b", ", \"x\" : [ 1 , { } ]\n") +
           " }\n",
       "1"},
      {"", save_args("c", "0", page_ledger("c", R"(,"history2":[{"entries":[{"sessionCookie":"x"}]}])")), credential},
      {"", save_args("c", "0", R"({"accessToken":1})"), credential},
      {"", save_args(long_key, "0", page_ledger(long_key, R"(,"Api-Key":1)")), credential},
      {"", save_args("c", "-1", page_ledger("c", R"(,"token_of_absolution":1)")), credential},
      {"", save_args("c", "7", page_ledger("c", R"(,"password":1)")), credential},
      {"", save_args(long_key, "0", "[]"), invalid},
      {"", save_args("c", "-1", page_ledger("c")), invalid},
      {"", save_args("c", "0", R"({"version":1.0,"realmKey":"c"})"), invalid},
      {"", save_args("c", "0", page_ledger("c", R"(,"version":1e0)")), invalid},
      {"", save_args("c", "0", page_ledger("c", R"(,"version":"1")")), invalid},
      {"", save_args("c", "0", page_ledger("c", R"(,"realmKey":"C")")), invalid},
      {"", save_args("c", "0", page_ledger("c", R"(,"inventory":[])")), invalid},
      {"", save_args("c", "0", page_ledger("c", R"(,"history":{})")), invalid},
      {"", save_args("c", "0", "null"), invalid},
      {"", save_args("c", "0", R"("c")"), invalid},
      {"d", save_args("d", "0", R"({"version":2,"realmKey":"x",)" + page_ledger("d").substr(1)), "1"},
      {"", save_args("c", "0", page_ledger("c", R"(,"version":2)")), invalid},
      {"e", save_args("e", "0", page_ledger("\\u0065")), "1"},
      {"f\"g", save_args("f\\\"g", "0", page_ledger("f\\u0022g")), "1"},
      {"h", save_args("h", "0", page_ledger("h", R"(,"x":{"token":1},"x":2)")), "1"},
      {"", save_args("c", "0", page_ledger("c", R"(,"x":2,"x":{"token":1})")), credential},
      {"", save_args("c", "0", page_ledger("c", R"(,"\u0074oken":1)")), credential},
      {"i", R"({"key":"i","expected":0,"document":{"secret":1},"document":)" + page_ledger("i") + "}", "1"},
      {"", R"({"key":"c","expected":0,"document":)" + page_ledger("c") + R"(,"document":{"cookie":1}})", credential},
      {"", R"({"key":"c","expected":0,"token":1})",
       "invalid args `document` for command `orvane_save`: command orvane_save missing required key document"},
      {"", R"({"key":"c","expected":"0","document":{"token":1}})",
       "invalid args `expected` for command `orvane_save`: invalid type: string \"0\", expected i64"},
      {"", save_args("c", "0", R"({"token":1,"x":[1,]})"),
       "invalid args `document` for command `orvane_save`: trailing comma at line 1 column 54"},
      {"", save_args("c", "0", "{\"token\":1,\n\n  \"x\": [1 2]}"),
       "invalid args `document` for command `orvane_save`: expected `,` or `]` at line 3 column 11"},
      {"", save_args("c", "0", "{\"x\":\"\xC3\x28\"}"),
       "invalid args `document` for command `orvane_save`: invalid unicode code point at line 1 column 42"},
      {"", save_args("c", "0", "{\"\xE2\x82\":1}"),
       "invalid args `document` for command `orvane_save`: invalid unicode code point at line 1 column 38"},
      {"", save_args("c", "0", R"({"n":1e400})"),
       "invalid args `document` for command `orvane_save`: number out of range at line 1 column 41"},
      {"", save_args("c", "0", R"({"s":"\ud800"})"),
       "invalid args `document` for command `orvane_save`: invalid unicode code point at line 1 column 48"},
      {"j", save_args("j", "0", page_ledger("j", R"(,"deep":)" + deep_125)), "1"},
      {"", save_args("c", "0", page_ledger("c", R"(,"deep":[)" + deep_125 + "]")),
       "invalid args `document` for command `orvane_save`: recursion limit exceeded at line 1 column 291"},
      {"l",
       save_args("l", "0",
                 page_ledger("l", R"(,"n":[18446744073709551616,-0,1E2,1e+21,0.10,5e-324,-9223372036854775809,)"
                                  R"(123456789012345678901234567890,1e-400,7,-7,2.5])")),
       "1"},
      {"m", save_args("m", "0", page_ledger("m", R"(,"s":"\"\\\/\b\f\n\r\t\u0001\u001f\u00e9\ud83d\ude00é")")), "1"},
      {"n", save_args("n", "0", page_ledger("n", R"(,"a\"b":1,"a#":2,"a\\":3,"a":{"z":1,"é":2,"Z":3,"":4})")), "1"},
      {"", save_args("c", "5", page_ledger("c")), conflict},
      {"", save_args("a", "0", page_ledger("a")), conflict},
  };
  for (const auto& c : cases) {
    const auto answer = call("orvane_save", c.args);
    EXPECT_EQ(answer.text, c.answer) << c.args.substr(0, 300);
    EXPECT_EQ(answer.ok, c.answer == "1") << c.args.substr(0, 300);
    // A refused save has no row to compare, and an empty key marks the cases that store nothing.
    if (!answer.ok || c.key.empty()) continue;
    // What the reader and the writer make of the document is what is stored.
    const auto args = orvane::json::parse(c.args);
    ASSERT_TRUE(args.ok()) << args.error;
    const std::string stored = orvane::json::to_compact(*args.value.find("document"));
    std::string load_args = R"({"key":)";
    // c.key is the decoded key, so it has to be escaped again for the load: f"g is sent as "f\"g".
    orvane::json::write_string(load_args, c.key);
    load_args += "}";
    // The revision is 1 because each accepted case uses a key that no earlier case has stored.
    EXPECT_EQ(call("orvane_load", load_args).text, R"({"revision":1,"document":)" + stored + "}") << c.args;
  }
  // The document holds a credential key, but the window is checked first.
  EXPECT_EQ(call("orvane_save", save_args("c", "0", page_ledger("c", R"(,"token":1)")), "Other").text,
            "Orvane window required");
}

// A save sent as its changes against a text the bridge kept, its last save's arguments or its last
// load's answer: a credential key in what changed is refused as in a save sent whole, and the
// stored document keeps none.
TEST_F(Dispatch, SaveSentAsChangesAgainstAKeptTextRefusesACredentialKeyInWhatChanged) {
  // Makes the texts below longer than kBaseMinBytes, so that they are long enough for the bridge
  // to keep as a base.
  const std::string filler(fw::kBaseMinBytes, 'x');
  const auto ledger = [&](std::string_view last) {
    // The members stand in sorted order without spaces, so the writer gives the text back
    // unchanged and the loads below can be compared with it directly. The last history record is
    // the part the changes replace.
    return R"({"alerts":[],"attempts":[],"history":[{"note":")" + filler + R"("},)" + std::string(last) +
           R"(],"inventory":{},"jobs":[],"realmKey":"c","snapshots":[],"valuations":[],"version":1})";
  };
  const std::string first = save_args("c", "0", ledger(R"({"note":"y"})"));
  // Built by hand and sent through answer_to, because the test needs kept and note, which call
  // drops.
  fw::CommandCall whole;
  whole.name = "orvane_save";
  whole.args_json = first;
  whole.window_label = whole.webview_label = "Orvane";
  const auto saved = answer_to(std::move(whole));
  ASSERT_EQ(saved.text, "1");
  ASSERT_EQ(saved.kept, fw::KeptBase::kCall);
  ASSERT_NE(saved.note, nullptr);
  // Stands in for the page's side of the bridge: it holds the kept texts under the ids first and
  // load, and the changes below are applied to them.
  fw::CallBase bases;
  auto kept_save = saved;
  ASSERT_EQ(bases.take("first", kept_save).heard, fw::KeptBase::kCall);

  // Against base: the new head, base from head_end up to its last record, the new record and the
  // rest of base but its closing brace, which the save's arguments close.
  const auto save_changing = [&](std::string_view base_id, const std::string& base, std::size_t head_end,
                                 std::string_view head, std::string_view record) {
    const std::string_view old_record = R"({"note":"y"})";
    // The filler record starts with {"note":"x, so the search passes over it and finds the last
    // record.
    const std::size_t last = base.find(old_record);
    const std::size_t rest = last + old_record.size();
    // The list is read in pairs. A pair starting with -1 takes that many bytes from the text after
    // the newline, in turn; another copies from base, given as offset and length. For the first
    // change it begins [-1,23,23: 23 bytes of new head, then base from offset 23 up to the old
    // record. The 13 bytes of {"token":"y"} follow, then the rest of base without its last byte,
    // and one byte for the closing brace.
    std::string changes = "[-1," + std::to_string(head.size()) + "," + std::to_string(head_end) + "," +
                          std::to_string(last - head_end) + ",-1," + std::to_string(record.size()) + "," +
                          std::to_string(rest) + "," + std::to_string(base.size() - rest - 1) + ",-1,1]\n" +
                          std::string(head) + std::string(record) + "}";
    const auto held = bases.held(base_id);
    // The failures come back as answers because the ASSERT macros cannot be used in a function
    // that returns a value. Their texts then show up in the caller's comparison.
    if (!held) return fw::Answer{.ok = false, .text = "the base was not held"};
    auto rebuilt = fw::CallBase::apply(*held, changes, fw::CallPieces::kMaxCallBytes);
    if (rebuilt.state != fw::Rebuilt::State::kRebuilt)
      return fw::Answer{.ok = false, .text = "the changes did not fit"};
    fw::CommandCall call;
    call.name = "orvane_save";
    call.args_json = std::move(rebuilt.text);
    // A call sent whole leaves copied and base_note unset. Here they go along with the text,
    // saying which stretches came from the base and what was noted about it.
    call.copied = std::move(rebuilt.copied);
    call.base_note = std::move(rebuilt.note);
    call.window_label = call.webview_label = "Orvane";
    return answer_to(std::move(call));
  };
  const std::string_view revision_head = R"({"key":"c","expected":0)";
  EXPECT_EQ(save_changing("first", first, revision_head.size(), R"({"key":"c","expected":1)", R"({"token":"y"})").text,
            "Orvane document contains credential fields");
  // The refused save left the row alone: still revision 1, with the old record.
  EXPECT_EQ(call("orvane_load", R"({"key":"c"})").text,
            R"({"revision":1,"document":)" + ledger(R"({"note":"y"})") + "}");

  fw::CommandCall load;
  load.name = "orvane_load";
  load.args_json = R"({"key":"c"})";
  load.window_label = load.webview_label = "Orvane";
  const auto loaded = answer_to(std::move(load));
  ASSERT_EQ(loaded.kept, fw::KeptBase::kAnswer);
  ASSERT_NE(loaded.note, nullptr);
  auto kept_load = loaded;
  // What is kept from a load is its answer, so the answer's text is put in as the kept text before
  // the CallBase takes it.
  kept_load.kept_text = loaded.text;
  ASSERT_EQ(bases.take("load", kept_load).heard, fw::KeptBase::kAnswer);
  // The answer's head is 25 characters, up to where the document starts. A change against it swaps
  // those for the 35 characters of save_head and copies the document from offset 25 on.
  const std::size_t document_at = std::string_view(R"({"revision":1,"document":)").size();
  const std::string_view save_head = R"({"key":"c","expected":1,"document":)";
  EXPECT_EQ(save_changing("load", loaded.text, document_at, save_head, R"({"sessionCookie":1})").text,
            "Orvane document contains credential fields");
  // The same base serves again after the refusal, and expecting 1 still fits because the refused
  // save did not move the revision.
  EXPECT_EQ(save_changing("load", loaded.text, document_at, save_head, R"({"note":"z"})").text, "2");
  EXPECT_EQ(call("orvane_load", R"({"key":"c"})").text,
            R"({"revision":2,"document":)" + ledger(R"({"note":"z"})") + "}");

  // A document out of compact form is kept as the page sent it, with no note: a call that copies it
  // has it read again.
  fw::CommandCall loose;
  loose.name = "orvane_save";
  // page_ledger puts version first, so the members are not in sorted order and the document is not
  // in compact form, though the save accepts it.
  loose.args_json = save_args("c", "2", page_ledger("c", R"(,"note":")" + filler + R"(")"));
  loose.window_label = loose.webview_label = "Orvane";
  // Copied before the call is moved away, since its arguments are compared with the kept text
  // afterwards.
  const std::string sent = loose.args_json;
  const auto kept_loose = answer_to(std::move(loose));
  EXPECT_EQ(kept_loose.text, "3");
  EXPECT_EQ(kept_loose.kept, fw::KeptBase::kCall);
  EXPECT_EQ(kept_loose.kept_text, sent);
  EXPECT_EQ(kept_loose.note, nullptr);
}
