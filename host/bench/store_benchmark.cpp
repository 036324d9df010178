// Times the ledger store's save and load of 1, 8 and 32 MiB documents beside a plain write of the
// same bytes with fsync, so the store's cost over the raw write shows. Not a test: it prints figures.
// Usage: orvane_store_benchmark [folder]   (default: the system's temporary folder)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "modules/commands/store_commands.hpp"
#include "store/open_store.hpp"
#include "store/sql_batch.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using orvane::json::Array;
using orvane::json::Object;
using orvane::json::Value;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kRounds = 5;
constexpr const char* kKey = R"(["owner","account","season-1",true,false])";

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Appends one history entry of mixed numbers and texts; answers the bytes it adds to the compact text.
std::size_t add_history_entry(Value& document) {
  Array& history = document.as_object()["history"].as_array();
  const std::uint64_t i = history.size();
  Object entry;
  entry["at"] = 1'700'000'000'000 + i;
  entry["id"] = "3f2a9c4e-1b7d-4e8a-9c01-" + std::to_string(100'000'000'000 + i);
  entry["kind"] = i % 3 == 0 ? "valuation" : "snapshot";
  entry["low"] = 0.25 * static_cast<double>(i % 977);
  entry["reasons"] = Array{"Comparable listings ask within 12% of each other", "Rolls match at 94%"};
  Value value(std::move(entry));
  const std::size_t bytes = orvane::json::to_compact(value).size() + 1;
  history.push_back(std::move(value));
  return bytes;
}

// A ledger-like document: history entries of mixed numbers and texts until the compact text
// reaches the wanted size.
Value make_document(std::size_t bytes) {
  Object members;
  members["version"] = 1;
  members["realmKey"] = kKey;
  members["inventory"] = Object();
  for (const char* name : {"jobs", "valuations", "alerts", "attempts", "snapshots", "history"}) members[name] = Array();
  Value document(std::move(members));
  for (std::size_t size = 200; size < bytes;) size += add_history_entry(document);
  return document;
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

double raw_write_with_fsync(const std::filesystem::path& file, const std::string& bytes) {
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

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("orvane-store-benchmark-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto opened = orvane::store::open_store((folder / "orvane.sqlite").string());
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  orvane::store::OrvaneStore store(std::move(opened).value());

  std::printf("median of %d rounds, milliseconds; folder %s\n", kRounds, folder.c_str());
  std::printf("%8s %12s %10s %10s %10s %12s %14s %10s %10s %10s\n", "size", "payload B", "parse", "save", "load",
              "sqlite", "write+fsync", "save/raw", "load/raw", "sqlite/raw");
  std::int64_t revision = 0;
  for (std::size_t mib : {1, 8, 32}) {
    Value document = make_document(mib * kMiB);
    std::vector<double> parse_ms;
    std::vector<double> save_ms;
    std::vector<double> load_ms;
    std::vector<double> raw_ms;
    std::vector<double> sql_ms;
    std::size_t payload_bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
      // Each round saves a changed document, one history entry longer, as the page's saves are:
      // saving the stored text again would let SQLite keep the pages it already holds.
      add_history_entry(document);
      const std::string text = orvane::json::to_compact(document);
      payload_bytes = text.size();
      auto start = Clock::now();
      const auto parsed = orvane::json::parse(text);
      parse_ms.push_back(milliseconds_since(start));

      start = Clock::now();
      const auto saved = orvane::store::orvane_save(store, kKey, revision, parsed.value, text.size());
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
      // {"revision":N,"document":…}: the document comes back as the writer wrote it.
      if (loaded->size() != text.size() + 25 + std::to_string(revision).size()) {
        std::fprintf(stderr, "load answered %zu bytes\n", loaded->size());
        return 1;
      }
      // A text of another length, so that SQLite rewrites the row as the next save does; no load
      // reads it before that save replaces it.
      sql_ms.push_back(replace_payload_alone(store, text + ' '));
      // The first write after the store's work can pay for what that work left to the disk; the
      // yardstick is the faster of two.
      const double first_raw = raw_write_with_fsync(folder / "raw.json", text);
      raw_ms.push_back(std::min(first_raw, raw_write_with_fsync(folder / "raw.json", text)));
    }
    const double save = median(save_ms);
    const double raw = median(raw_ms);
    const double load = median(load_ms);
    const double sql = median(sql_ms);
    std::printf("%5zu MiB %12zu %10.1f %10.1f %10.1f %12.1f %14.1f %9.1fx %9.1fx %9.1fx\n", mib, payload_bytes,
                median(parse_ms), save, load, sql, raw, save / raw, load / raw, sql / raw);
  }
  std::printf("parse: reading the page's text into a value (the dispatcher's step, not part of save)\n");
  std::printf("save: credential scan, shape check, compact writing, SQLite transaction with its commit\n");
  std::printf("load: SQLite read, one pass that checks the stored text is in compact form, writing the answer\n");
  std::printf("sqlite: SQLite alone replacing the stored text with bytes already written, in one transaction\n");
  std::printf("write+fsync: the same bytes to a plain file, the faster of two writes in a row\n");
  std::printf("goals: save/raw at most 1.5x, load/raw at most 2x\n");
  std::filesystem::remove_all(folder);
  return 0;
}
