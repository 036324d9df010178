// Drives a window's command bridge as a script of the page can, with the application's dispatch and
// store behind it, and prints for each kind of call what it cost: the process's peak resident memory
// (VmHWM, reset before each) and the longest the event-loop thread was held, seen as the longest
// wait of a ping posted to it every millisecond and as the longest it ran its posted work at one
// go. This thread is the event loop. Not a test: it prints figures. Usage: orvane_bridge_bench [folder]   (default: the
// system's temporary folder)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/app/app.hpp"
#include "framework/bridge/call_bridge.hpp"
#include "framework/platform/main_thread.hpp"
#include "invoke_handler.hpp"
#include "json/writer.hpp"
#include "modules/orvane_http/http_requests.hpp"
#include "store/open_store.hpp"
#include "store/orvane_store.hpp"

namespace fw = orvane::framework;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kPage = "orvane://localhost/orvane.html";
constexpr const char* kRealm = R"(["owner","account","season-1",true,false])";
constexpr std::size_t kPieceBytes = 512 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;
constexpr auto kPing = std::chrono::milliseconds(1);
constexpr auto kRest = std::chrono::microseconds(200);
constexpr auto kGiveUp = std::chrono::minutes(2);

double peak_memory_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

double resident_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// Lets the peak resident memory start again from what the process holds now.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string quoted(std::string_view text) {
  std::string out;
  orvane::json::write_string(out, text);
  return out;
}

// A history entry of the writer's compact form.
std::string history_entry(std::uint64_t i) {
  return R"({"at":)" + std::to_string(1'700'000'000'000 + i) + R"(,"estimate":{"currency":"HR","high":)" +
         std::to_string(i % 50 + 3) + R"(,"samples":20,"status":"priced"},"id":"3f2a9c4e-1b7d-4e8a-9c01-)" +
         std::to_string(100'000'000'000 + i) +
         R"(","kind":"snapshot","reasons":["Comparable listings ask within 12% of each other"]})";
}

// A save's arguments in the order the page writes them, with a compact ledger whose history holds
// entries; where the entries start and end.
struct SaveText {
  std::string text;
  std::size_t entries_at = 0;
  std::size_t entries_end = 0;
};

SaveText save_text(std::int64_t expected, std::size_t entries_bytes) {
  SaveText save;
  save.text = R"({"key":)" + quoted(kRealm) + R"(,"expected":)" + std::to_string(expected) +
              R"(,"document":{"alerts":[],"attempts":[],"history":[)";
  save.entries_at = save.text.size();
  for (std::uint64_t i = 0; save.text.size() - save.entries_at < entries_bytes; ++i) {
    if (i > 0) save.text += ',';
    save.text += history_entry(i);
  }
  save.entries_end = save.text.size();
  save.text += R"(],"inventory":{"items":[]},"jobs":[],"realmKey":)" + quoted(kRealm) +
               R"(,"snapshots":[],"valuations":[],"version":1}})";
  return save;
}

std::string span(std::int64_t start, std::size_t length) {
  return std::to_string(start) + "," + std::to_string(length);
}

class Harness {
 public:
  explicit Harness(const std::filesystem::path& folder)
      : app_(fw::Context{}, state(folder), {}, orvane::invoke_handler),
        bridge_(
            kKey, "Orvane", [this](fw::CommandCall call) { app_.dispatch(std::move(call)); },
            [this](std::function<void()> work) { app_.runtime().spawn_blocking(std::move(work)); }) {}

  // Posts text as the calls of the bridge script do, in pieces, each a message of its own.
  void post(const std::string& id, const std::string& base, const std::string& text) {
    const std::size_t count = std::max<std::size_t>(1, (text.size() + kPieceBytes - 1) / kPieceBytes);
    for (std::size_t index = 0; index < count; ++index) {
      fw::BridgeMessage message;
      message.key = kKey;
      message.id = id;
      message.command = "orvane_save";
      message.base = base;
      message.text = text.substr(index * kPieceBytes, kPieceBytes);
      message.index = static_cast<double>(index);
      message.count = static_cast<double>(count);
      bridge_.receive(kPage, std::move(message), [this, id](const fw::BridgeReply& reply) {
        if (!reply.acknowledged) replies_[id] = reply;
      });
    }
  }

  // Runs the event loop until every call named is answered, with a ping posted to it every
  // millisecond from another thread; the longest wait of a ping, in milliseconds.
  double run_until_answered(const std::vector<std::string>& ids) {
    std::atomic<bool> done{false};
    std::atomic<double> longest{0};
    std::thread pings([&] {
      while (!done) {
        const auto posted = Clock::now();
        fw::post_to_main_thread([posted, &longest] {
          const double waited = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
          if (waited > longest) longest = waited;
        });
        std::this_thread::sleep_for(kPing);
      }
    });
    const auto deadline = Clock::now() + kGiveUp;
    const auto answered = [&] {
      return std::ranges::all_of(ids, [&](const std::string& id) { return replies_.contains(id); });
    };
    while (!answered() && Clock::now() < deadline) {
      const auto ran = Clock::now();
      fw::run_posted_work();
      busiest_ = std::max(busiest_, std::chrono::duration<double, std::milli>(Clock::now() - ran).count());
      std::this_thread::sleep_for(kRest);
    }
    done = true;
    pings.join();
    fw::run_posted_work();
    return longest;
  }

  const fw::BridgeReply& reply(const std::string& id) { return replies_[id]; }
  // The longest the event loop ran its work at one go since the last call, in milliseconds.
  double take_busiest() { return std::exchange(busiest_, 0); }

 private:
  static fw::StateMap state(const std::filesystem::path& folder) {
    fw::StateMap map;
    map.emplace<orvane::http::HttpRequests>();
    auto opened = orvane::store::open_store((folder / "orvane.sqlite").string());
    if (!opened) {
      std::fprintf(stderr, "%s\n", opened.error().c_str());
      std::exit(1);
    }
    map.emplace<orvane::store::OrvaneStore>(std::move(opened).value());
    return map;
  }

  fw::App app_;
  fw::CallBridge bridge_;
  std::map<std::string, fw::BridgeReply> replies_;
  double busiest_ = 0;
};

struct Trial {
  const char* name;
  std::size_t calls;
  std::function<std::string()> changes;  // of each call, against the base
  bool whole = false;                    // the calls are sent whole instead, for comparison
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base_folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base_folder / ("orvane-bridge-benchmark-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Harness harness(folder);

  // The base: a 15 MiB ledger, whose save's arguments the bridge keeps; sent whole again before each
  // trial, since a call that names it may be kept in its place.
  const SaveText base = save_text(0, 15 * kMiB);
  int serial = 0;
  const auto keep_base = [&] {
    const std::string id = "base-" + std::to_string(serial++);
    harness.post(id, "", base.text);
    harness.run_until_answered({id});
    if (harness.reply(id).base != fw::KeptBase::kCall) {
      std::fprintf(stderr, "the base was not kept: %s\n", harness.reply(id).answer.text.c_str());
      std::exit(1);
    }
    return id;
  };
  const std::size_t entries = base.entries_end - base.entries_at;

  // Changes that make a valid ledger of copies of the base's history entries, as many as fit in
  // bytes: its head and tail copied from the base, the revision written anew.
  const auto ledger_of_copies = [&](std::size_t bytes) {
    const std::size_t at = base.text.find(R"("expected":)") + 11;
    std::string list = "[" + span(0, at) + "," + span(-1, 1) + "," +
                       span(static_cast<std::int64_t>(at + 1), base.entries_end - at - 1);
    std::string literals = "1";
    for (std::size_t size = base.text.size(); size + entries + 1 < bytes; size += entries + 1) {
      list += "," + span(-1, 1) + "," + span(static_cast<std::int64_t>(base.entries_at), entries);
      literals += ",";
    }
    list += "," + span(static_cast<std::int64_t>(base.entries_end), base.text.size() - base.entries_end);
    return list + "]\n" + literals;
  };
  // The base copied whole count times: not a text the reader takes.
  const auto copies_of_base = [&](std::size_t count) {
    std::string list = "[";
    for (std::size_t i = 0; i < count; ++i) list += (i == 0 ? "" : ",") + span(0, base.text.size());
    return list + "]\n";
  };
  // Spans of the given length, copying the base's first bytes, in a list of about bytes.
  const auto short_spans = [](std::size_t bytes, std::size_t length) {
    const std::string one = span(0, length);
    std::string list = "[" + one;
    while (list.size() + one.size() + 1 < bytes) list += "," + one;
    return list + "]\n";
  };

  const std::vector<Trial> trials{
      {"one call: the base copied 8 times (120 MiB)", 1, [&] { return copies_of_base(8); }},
      {"one call: the base copied 9 times (135 MiB)", 1, [&] { return copies_of_base(9); }},
      {"one call: a valid 120 MiB ledger", 1, [&] { return ledger_of_copies(120 * kMiB); }},
      {"16 calls: a valid 120 MiB ledger each", 16, [&] { return ledger_of_copies(120 * kMiB); }},
      {"16 calls: 16 MiB of empty spans each", 16, [&] { return short_spans(16 * kMiB, 0); }},
      {"one call: 64 MiB of empty spans", 1, [&] { return short_spans(64 * kMiB, 0); }},
      {"one call: 64 MiB of one-byte spans", 1, [&] { return short_spans(64 * kMiB, 1); }},
      {"16 calls: 16 MiB of one-byte spans each", 16, [&] { return short_spans(16 * kMiB, 1); }},
      {"16 calls sent whole: 16 MiB of text each", 16, [&] { return short_spans(16 * kMiB, 1); }, true},
  };
  std::printf("base: a ledger's save of %zu bytes, kept by the bridge\n", base.text.size());
  std::printf("%-42s %10s %9s %9s %10s %9s  %s\n", "calls sent as changes against the base", "changes B", "rss MiB",
              "peak MiB", "longest ms", "busiest ms", "answers");
  for (const auto& trial : trials) {
    const std::string base_id = keep_base();
    std::vector<std::string> ids;
    std::size_t bytes = 0;
    {
      const std::string changes = trial.changes();
      fw::run_posted_work();
      harness.take_busiest();
      reset_peak_memory();
      const double before = resident_mib();
      for (std::size_t i = 0; i < trial.calls; ++i) {
        ids.push_back("call-" + std::to_string(serial++));
        bytes += changes.size();
        harness.post(ids.back(), trial.whole ? "" : base_id, changes);
      }
      const double longest = harness.run_until_answered(ids);
      std::map<std::string, int> answers;
      for (const auto& id : ids) {
        const auto& reply = harness.reply(id);
        ++answers[(reply.answer.ok ? "ok: " : "") + reply.answer.text.substr(0, 40) +
                  (reply.resend ? " (resend)" : "")];
      }
      std::string told;
      for (const auto& [text, count] : answers) told += std::to_string(count) + "x " + text + "; ";
      std::printf("%-42s %10zu %9.0f %9.0f %10.1f %9.1f  %s\n", trial.name, bytes, before, peak_memory_mib(), longest,
                  harness.take_busiest(), told.c_str());
    }
  }
  std::printf("rss: resident before the calls, with their changes written; peak: the most resident while they ran\n");
  std::printf("longest: the longest a ping posted to the event loop every millisecond waited\n");
  std::printf("busiest: the longest the event loop ran its posted work at one go\n");
  std::filesystem::remove_all(folder);
  return 0;
}
