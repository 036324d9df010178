// Times the ledger store's whole save path (the page's arguments text read and the document saved)
// and its load of 1, 8 and 32 MiB documents beside SQLite's own transaction of the same bytes and a
// plain write with fsync, so the store's cost over each shows. Not a test: it prints figures.
// Usage: orvane_store_benchmark [folder]            (default: the system's temporary folder)
//        orvane_store_benchmark --save ARGS [folder]
// The second form saves the arguments text in the file ARGS (as the page sends it, expected 0) once
// into a new store and prints the time and the process's peak memory at each step.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_args.hpp"
#include "framework/bridge/command.hpp"
#include "json/writer.hpp"
#include "modules/commands/store_commands.hpp"
#include "store/credential_fields.hpp"
#include "store/open_store.hpp"
#include "store/sql_batch.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kRounds = 5;
constexpr const char* kKey = R"(["owner","account","season-1",true,false])";
// The save command's arguments, in the order the dispatcher takes them.
constexpr std::array<std::string_view, 3> kSaveArguments{"key", "expected", "document"};

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

std::string quoted(std::string_view text) {
  std::string out;
  orvane::json::write_string(out, text);
  return out;
}

// One history entry of mixed numbers and texts, its members in the order the page writes them (not
// the stored order), with an object inside.
std::string history_entry(std::uint64_t i) {
  return R"({"kind":")" + std::string(i % 3 == 0 ? "valuation" : "snapshot") + R"(","id":"3f2a9c4e-1b7d-4e8a-9c01-)" +
         std::to_string(100'000'000'000 + i) + R"(","at":)" + std::to_string(1'700'000'000'000 + i) +
         R"(,"estimate":{"status":"priced","low":)" + orvane::json::format_double(0.25 * static_cast<double>(i % 977)) +
         R"(,"high":)" + std::to_string(i % 50 + 3) +
         R"(,"currency":"HR","samples":20},"reasons":["Comparable listings ask within 12% of each other",)"
         R"("Rolls match at 94%"]})";
}

// A ledger-like document as the page sends it: its members in the page's order and history entries
// until it holds about the wanted bytes.
class PageDocument {
 public:
  explicit PageDocument(std::size_t bytes) {
    while (entries_.size() < bytes) add_entry();
  }
  void add_entry() {
    if (count_ > 0) entries_.push_back(',');
    entries_ += history_entry(count_++);
  }
  std::string arguments(std::int64_t expected) const {
    return R"({"key":)" + quoted(kKey) + R"(,"expected":)" + std::to_string(expected) +
           R"(,"document":{"version":1,"realmKey":)" + quoted(kKey) +
           R"(,"realm":{"league":"season-1"},"inventory":{"items":[]},"threshold":{"value":0.1,"currency":"HR",)"
           R"("version":1},"jobs":[],"valuations":[],"alerts":[],"attempts":[],"snapshots":[],"history":[)" +
           entries_ + "]}}";
  }

 private:
  std::string entries_;
  std::uint64_t count_ = 0;
};

// The page's arguments text as the dispatcher reads it for the save command: the document is
// rewritten in place while the arguments are read.
class SaveCall {
 public:
  explicit SaveCall(std::string arguments)
      : call_(save_call(std::move(arguments))),
        args_(call_, kSaveArguments, orvane::RewrittenArg{"document", orvane::store::is_credential_key}) {}

  // The save command's body on the arguments read.
  orvane::Result<std::string> save(orvane::store::OrvaneStore& store) {
    const auto key = args_.string("key");
    const auto expected = args_.int64("expected");
    const orvane::json::CompactText* document = args_.compact_text("document");
    if (!args_.error().empty()) return orvane::Failure{args_.error()};
    return orvane::store::orvane_save(store, *key, *expected, *document);
  }

 private:
  static orvane::framework::CommandCall save_call(std::string arguments) {
    orvane::framework::CommandCall call;
    call.name = "orvane_save";
    call.args_json = std::move(arguments);
    return call;
  }

  orvane::framework::CommandCall call_;
  orvane::CommandArgs args_;
};

// SQLite's own part of a save: one transaction that replaces the stored text with these bytes,
// already written, on the store's connection.
double replace_payload_alone(orvane::store::OrvaneStore& store, std::string_view bytes) {
  const auto start = Clock::now();
  const auto replaced = store.with_connection([&](sqlite3* connection) -> orvane::Result<> {
    if (auto begun = orvane::store::run_batch(connection, "BEGIN DEFERRED"); !begun) return begun;
    auto prepared = orvane::store::prepare(connection, "UPDATE orvane_state SET payload = ?1");
    if (!prepared) return std::move(prepared).failure();
    sqlite3_stmt* statement = prepared.value().get();
    orvane::store::bind_text(statement, 1, bytes);
    if (sqlite3_step(statement) != SQLITE_DONE) return orvane::Failure{sqlite3_errmsg(connection)};
    return orvane::store::run_batch(connection, "COMMIT");
  });
  if (!replaced) {
    std::fprintf(stderr, "replace failed: %s\n", replaced.error().c_str());
    std::exit(1);
  }
  return milliseconds_since(start);
}

double raw_write_with_fsync(const std::filesystem::path& file, std::string_view bytes) {
  const auto start = Clock::now();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::exit(1);
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) std::exit(1);
    written += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  return milliseconds_since(start);
}

// The stored document of the realm, as the load answers it, without the answer's head.
std::string stored_document(orvane::store::OrvaneStore& store) {
  const auto loaded = orvane::store::orvane_load(store, kKey);
  if (!loaded) {
    std::fprintf(stderr, "load failed: %s\n", loaded.error().c_str());
    std::exit(1);
  }
  const std::size_t head = loaded->json.find(R"("document":)") + 11;
  return loaded->json.substr(head, loaded->json.size() - head - 1);
}

// The process's peak resident memory so far, in MiB.
double peak_memory_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

int save_file_once(orvane::store::OrvaneStore& store, const char* file) {
  const double before = peak_memory_mib();
  std::string arguments(std::filesystem::file_size(file), '\0');
  std::ifstream(file, std::ios::binary).read(arguments.data(), static_cast<std::streamsize>(arguments.size()));
  const std::size_t bytes = arguments.size();
  const double with_text = peak_memory_mib();
  const auto start = Clock::now();
  SaveCall call(std::move(arguments));
  const double read_ms = milliseconds_since(start);
  const double with_arguments = peak_memory_mib();
  const auto saved = call.save(store);
  const double ms = milliseconds_since(start);
  const double after = peak_memory_mib();
  if (!saved) {
    std::fprintf(stderr, "save failed: %s\n", saved.error().c_str());
    return 1;
  }
  std::printf("%s: %zu bytes saved in %.1f ms, %.1f ms of them reading the arguments\n", file, bytes, ms, read_ms);
  std::printf(
      "peak memory (VmHWM), MiB: %.1f before the text, %.1f with it, %.1f with the arguments read (%+.1f), "
      "%.1f after the transaction (%+.1f)\n",
      before, with_text, with_arguments, with_arguments - with_text, after, after - with_arguments);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool save_file = argc > 2 && std::string_view(argv[1]) == "--save";
  const int folder_arg = save_file ? 3 : 1;
  const std::filesystem::path base =
      argc > folder_arg ? std::filesystem::path(argv[folder_arg]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("orvane-store-benchmark-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto opened = orvane::store::open_store((folder / "orvane.sqlite").string());
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  orvane::store::OrvaneStore store(std::move(opened).value());
  if (save_file) {
    const int status = save_file_once(store, argv[2]);
    std::filesystem::remove_all(folder);
    return status;
  }

  std::printf("median of %d rounds, milliseconds; folder %s\n", kRounds, folder.c_str());
  std::printf("%8s %12s %10s %10s %10s %14s %12s %10s\n", "size", "payload B", "save", "load", "sqlite", "write+fsync",
              "save/sqlite", "load/raw");
  std::int64_t revision = 0;
  for (std::size_t mib : {1, 8, 32}) {
    PageDocument document(mib * kMiB);
    std::vector<double> save_ms;
    std::vector<double> load_ms;
    std::vector<double> raw_ms;
    std::vector<double> sql_ms;
    std::size_t payload_bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
      // Each round saves a changed document, one history entry longer, as the page's saves are:
      // saving the stored text again would let SQLite keep the pages it already holds.
      document.add_entry();
      std::string arguments = document.arguments(revision);
      auto start = Clock::now();
      const auto saved = SaveCall(std::move(arguments)).save(store);
      save_ms.push_back(milliseconds_since(start));
      if (!saved) {
        std::fprintf(stderr, "save failed: %s\n", saved.error().c_str());
        return 1;
      }
      ++revision;

      start = Clock::now();
      const auto loaded = orvane::store::orvane_load(store, kKey);
      load_ms.push_back(milliseconds_since(start));
      if (!loaded) {
        std::fprintf(stderr, "load failed: %s\n", loaded.error().c_str());
        return 1;
      }
      const std::string payload = stored_document(store);
      payload_bytes = payload.size();
      // A text of another length, so that SQLite rewrites the row as the next save does; no load
      // reads it before that save replaces it.
      sql_ms.push_back(replace_payload_alone(store, payload + ' '));
      // The first write after the store's work can pay for what that work left to the disk; the
      // yardstick is the faster of two.
      const double first_raw = raw_write_with_fsync(folder / "raw.json", payload);
      raw_ms.push_back(std::min(first_raw, raw_write_with_fsync(folder / "raw.json", payload)));
    }
    const double save = median(save_ms);
    const double raw = median(raw_ms);
    const double load = median(load_ms);
    const double sql = median(sql_ms);
    std::printf("%5zu MiB %12zu %10.1f %10.1f %10.1f %14.1f %11.2fx %9.2fx\n", mib, payload_bytes, save, load, sql, raw,
                save / sql, load / raw);
  }
  std::printf("save: the whole path from the page's arguments text (members in the page's order): the arguments\n");
  std::printf("      read with the document rewritten in place in compact form and its keys tested, the shape\n");
  std::printf("      check, SQLite transaction with its commit\n");
  std::printf("load: SQLite read, one pass that checks the stored text is in compact form, writing the answer\n");
  std::printf("sqlite: SQLite alone replacing the stored text with bytes already written, in one transaction\n");
  std::printf("write+fsync: the same bytes to a plain file, the faster of two writes in a row\n");
  std::printf("goals: save/sqlite at most 1.3x at 8 and 32 MiB, load/raw at most 2x\n");
  std::filesystem::remove_all(folder);
  return 0;
}
