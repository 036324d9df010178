// Times the ledger store's whole save path (the page's arguments text read and the document saved)
// and its load of 1, 8 and 32 MiB documents beside SQLite's own transaction of the same bytes and a
// plain write with fsync, so the store's cost over each shows. A save is timed as the page sends it,
// as its changes against the text the bridge kept, as a whole call in compact form (a resend), and
// with its document's members in the page's order, which the host rewrites. Not a test: it prints
// figures.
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
#include "framework/bridge/call_base.hpp"
#include "framework/bridge/call_pieces.hpp"
#include "framework/bridge/command.hpp"
#include "json/reader.hpp"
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

// The writer's compact form of a JSON text.
std::string compact(std::string_view text) {
  const auto parsed = orvane::json::parse(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "unreadable fixture: %s\n", parsed.error.c_str());
    std::exit(1);
  }
  return orvane::json::to_compact(parsed.value);
}

// A save's arguments as the page writes them: the key and the expected revision, then the document.
struct Arguments {
  std::string text;
  std::size_t revision_at = 0;  // where the expected revision is written
  std::size_t revision_size = 0;
  std::size_t entries_end = 0;  // where the document's history entries end
};

Arguments save_arguments(std::int64_t expected, std::string_view head, std::string_view entries,
                         std::string_view tail) {
  Arguments arguments;
  arguments.text = R"({"key":)" + quoted(kKey) + R"(,"expected":)";
  arguments.revision_at = arguments.text.size();
  arguments.text += std::to_string(expected);
  arguments.revision_size = arguments.text.size() - arguments.revision_at;
  arguments.text.append(R"(,"document":)").append(head).append(entries);
  arguments.entries_end = arguments.text.size();
  arguments.text.append(tail).append("}");
  return arguments;
}

// A ledger-like document with history entries until it holds about the wanted bytes: its members in
// the page's order, or in the writer's compact form, as the page writes it.
class LedgerDocument {
 public:
  enum class Form { kPageOrder, kCompact };

  LedgerDocument(std::size_t bytes, Form form) : form_(form) {
    const std::string page_head =
        R"({"version":1,"realmKey":)" + quoted(kKey) +
        R"(,"realm":{"league":"season-1"},"inventory":{"items":[]},"threshold":{"value":0.1,"currency":"HR",)"
        R"("version":1},"jobs":[],"valuations":[],"alerts":[],"attempts":[],"snapshots":[],"history":[)";
    if (form == Form::kPageOrder) {
      head_ = page_head;
      tail_ = "]}";
    } else {
      const std::string empty = compact(std::string(page_head) + "]}");
      const std::string_view history = R"("history":[)";
      const std::size_t split = empty.find(history) + history.size();
      head_ = empty.substr(0, split);
      tail_ = empty.substr(split);
    }
    while (entries_.size() < bytes) add_entry();
  }
  void add_entry() {
    if (count_ > 0) entries_.push_back(',');
    const std::string entry = history_entry(count_++);
    entries_ += form_ == Form::kCompact ? compact(entry) : entry;
  }
  Arguments arguments(std::int64_t expected) const { return save_arguments(expected, head_, entries_, tail_); }

 private:
  Form form_;
  std::string head_;
  std::string tail_;
  std::string entries_;
  std::uint64_t count_ = 0;
};

// next's arguments as the page sends them after base's: their changes against base, whose history
// next holds with entries added (framework/bridge/call_base.hpp has the form).
std::string changes_against(const Arguments& base, const Arguments& next) {
  const std::size_t after_revision = base.revision_at + base.revision_size;
  const std::size_t added_at = base.entries_end - base.revision_size + next.revision_size;
  const std::size_t added = next.entries_end - added_at;
  const auto span = [](std::int64_t start, std::size_t length) {
    return std::to_string(start) + "," + std::to_string(length);
  };
  return "[" + span(0, base.revision_at) + "," + span(-1, next.revision_size) + "," +
         span(static_cast<std::int64_t>(after_revision), base.entries_end - after_revision) + "," + span(-1, added) +
         "," + span(static_cast<std::int64_t>(base.entries_end), base.text.size() - base.entries_end) + "]\n" +
         next.text.substr(base.revision_at, next.revision_size) + next.text.substr(added_at, added);
}

// The page's arguments text as the dispatcher reads it for the save command: the document is
// checked where it is in compact form, else rewritten in place while the arguments are read.
class SaveCall {
 public:
  explicit SaveCall(std::string arguments) : SaveCall(save_call(std::move(arguments))) {}
  explicit SaveCall(orvane::framework::CommandCall call)
      : call_(std::move(call)),
        args_(call_, kSaveArguments, orvane::RewrittenArg{"document", orvane::store::is_credential_key}) {}

  // The save command's body on the arguments read.
  orvane::Result<std::string> save(orvane::store::OrvaneStore& store) {
    const auto key = args_.string("key");
    const auto expected = args_.int64("expected");
    const orvane::json::CompactText* document = args_.compact_text("document");
    if (!args_.error().empty()) return orvane::Failure{args_.error()};
    return orvane::store::orvane_save(store, *key, *expected, *document);
  }

  // The text the bridge keeps of the call, under id, as the base of the next.
  std::shared_ptr<const orvane::framework::Base> kept_base(std::string id) {
    auto sent = args_.take_sent_text(call_);
    if (!sent) {
      std::fprintf(stderr, "the save's arguments were not kept\n");
      std::exit(1);
    }
    return std::make_shared<const orvane::framework::Base>(
        orvane::framework::Base{.id = std::move(id), .text = std::move(sent->text), .note = std::move(sent->note)});
  }

  static orvane::framework::CommandCall save_call(std::string arguments) {
    orvane::framework::CommandCall call;
    call.name = "orvane_save";
    call.args_json = std::move(arguments);
    return call;
  }

 private:
  orvane::framework::CommandCall call_;
  orvane::CommandArgs args_;
};

// The call that the bridge rebuilds from changes against base.
orvane::framework::CommandCall rebuilt_call(const orvane::framework::Base& base, std::string_view changes) {
  auto rebuilt = orvane::framework::CallBase::apply(base, changes, orvane::framework::CallPieces::kMaxCallBytes);
  if (rebuilt.state != orvane::framework::Rebuilt::State::kRebuilt) {
    std::fprintf(stderr, "the changes did not fit their base\n");
    std::exit(1);
  }
  orvane::framework::CommandCall call;
  call.name = "orvane_save";
  call.args_json = std::move(rebuilt.text);
  call.copied = std::move(rebuilt.copied);
  call.base_note = std::move(rebuilt.note);
  return call;
}

// Fails the benchmark with what failed.
void check_saved(const orvane::Result<std::string>& saved, const char* what) {
  if (saved) return;
  std::fprintf(stderr, "%s failed: %s\n", what, saved.error().c_str());
  std::exit(1);
}

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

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

  std::printf("median of %d rounds, milliseconds; folder %s; load average %s\n", kRounds, folder.c_str(),
              load_average().c_str());
  std::printf("%8s %12s %9s %9s %9s %9s %9s %12s %9s %9s %9s %9s\n", "size", "payload B", "changes", "compact", "save",
              "sqlite", "load", "write+fsync", "chg/sql", "cmp/sql", "save/sql", "load/raw");
  std::int64_t revision = 0;
  for (std::size_t mib : {1, 8, 32}) {
    LedgerDocument page_order(mib * kMiB, LedgerDocument::Form::kPageOrder);
    LedgerDocument compact_form(mib * kMiB, LedgerDocument::Form::kCompact);
    std::vector<double> changes_ms;
    std::vector<double> compact_ms;
    std::vector<double> save_ms;
    std::vector<double> load_ms;
    std::vector<double> raw_ms;
    std::vector<double> sql_ms;
    std::size_t payload_bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
      // Each save stores a changed document, one history entry longer, as the page's saves do:
      // saving the stored text again would let SQLite keep the pages it already holds.
      page_order.add_entry();
      auto start = Clock::now();
      check_saved(SaveCall(page_order.arguments(revision).text).save(store), "save");
      save_ms.push_back(milliseconds_since(start));
      ++revision;

      // A whole call in compact form, whose text the bridge keeps as the base of the next.
      compact_form.add_entry();
      const Arguments base = compact_form.arguments(revision);
      start = Clock::now();
      SaveCall whole(base.text);
      check_saved(whole.save(store), "compact save");
      compact_ms.push_back(milliseconds_since(start));
      ++revision;
      const auto kept = whole.kept_base("whole");

      // The next save as the page sends it: its changes against that base, rebuilt and checked
      // where they changed it.
      compact_form.add_entry();
      const Arguments next = compact_form.arguments(revision);
      const std::string changes = changes_against(base, next);
      start = Clock::now();
      SaveCall changed(rebuilt_call(*kept, changes));
      check_saved(changed.save(store), "save of changes");
      changes_ms.push_back(milliseconds_since(start));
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
    const double changes = median(changes_ms);
    const double whole = median(compact_ms);
    const double save = median(save_ms);
    const double raw = median(raw_ms);
    const double load = median(load_ms);
    const double sql = median(sql_ms);
    std::printf("%5zu MiB %12zu %9.1f %9.1f %9.1f %9.1f %9.1f %12.1f %8.2fx %8.2fx %8.2fx %8.2fx\n", mib, payload_bytes,
                changes, whole, save, sql, load, raw, changes / sql, whole / sql, save / sql, load / raw);
  }
  std::printf("load average after: %s\n", load_average().c_str());
  std::printf("changes: a save as the page sends it, its changes against the text the bridge kept of the save\n");
  std::printf("      before: rebuilt, the arguments read with only the changed parts of the document checked, the\n");
  std::printf("      shape check, SQLite transaction with its commit\n");
  std::printf("compact: a whole call in compact form (a resend): the arguments read with the document checked\n");
  std::printf("      as it stands, the shape check, SQLite transaction with its commit\n");
  std::printf("save: the whole path from the page's arguments text (members in the page's order): the arguments\n");
  std::printf("      read with the document rewritten in place in compact form and its keys tested, the shape\n");
  std::printf("      check, SQLite transaction with its commit\n");
  std::printf("load: SQLite read, one pass that checks the stored text is in compact form, writing the answer\n");
  std::printf("sqlite: SQLite alone replacing the stored text with bytes already written, in one transaction\n");
  std::printf("write+fsync: the same bytes to a plain file, the faster of two writes in a row\n");
  std::printf("goals at 8 and 32 MiB: changes/sqlite at most 1.15x, compact/sqlite at most 1.5x, save/sqlite at\n");
  std::printf("      most 1.3x, load/raw at most 1.5x\n");
  std::filesystem::remove_all(folder);
  return 0;
}
