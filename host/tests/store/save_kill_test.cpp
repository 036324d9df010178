// Saves killed at every kind of point of their writes, as kill -9 kills the program: no save that
// was answered is lost, and the ledger holds either the document before the save that was cut short
// or the one it saved, whole, in a file whose pages are all where they belong.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "json/writer.hpp"
#include "modules/commands/store_commands.hpp"
#include "store_fixture.hpp"

namespace orvane::store {
namespace {

// The documents the child saves one after another: small, larger than SQLite's page cache (spilled
// during its transaction), smaller, larger again, so that the saves free, reuse and add pages.
constexpr std::size_t kEntriesBySave[] = {300, 2200, 60, 500};
constexpr std::size_t kEntryLength = 1000;
// Kill points: the first and last changes of each run of one kind, and every so many within a run.
constexpr std::size_t kRunEnds = 4;
constexpr std::size_t kWithinRun = 24;
constexpr const char* kKey = "k";

json::Value saved_document(std::size_t save) {
  json::Value document = ledger_document(kKey);
  json::Array history;
  for (std::size_t i = 0; i < kEntriesBySave[save - 1]; ++i) {
    history.emplace_back(std::to_string(save) + ":" + std::to_string(i) + ":" + std::string(kEntryLength, 'a' + save));
  }
  document.as_object()["history"] = std::move(history);
  return document;
}

// SQLite's default file system with every change to a file counted: each write, truncation and sync
// of a file and each deletion. The change numbered kill_at kills the process before it is made.
class KillingVfs {
 public:
  enum Change : char { kWrite = 'w', kTruncate = 't', kSync = 's', kDelete = 'd' };

  static void install(long kill_at) {
    kill_at_ = kill_at;
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "orvane-killing";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = open;
    vfs_.xDelete = remove;
    sqlite3_vfs_register(&vfs_, 1);
  }
  // The changes made so far, one letter each, in order.
  static const std::string& changes() { return changes_; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  static void change(Change kind) {
    if (static_cast<long>(changes_.size()) + 1 == kill_at_) raise(SIGKILL);
    changes_ += static_cast<char>(kind);
  }
  static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    auto* own = reinterpret_cast<File*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    const int opened = real_->xOpen(real_, name, own->real, flags, out_flags);
    if (own->real->pMethods == nullptr) {
      own->base.pMethods = nullptr;
      return opened;
    }
    if (methods_.xClose == nullptr) wrap(*own->real->pMethods);
    own->base.pMethods = &methods_;
    return opened;
  }
  static int remove(sqlite3_vfs*, const char* name, int sync_dir) {
    change(kDelete);
    return real_->xDelete(real_, name, sync_dir);
  }

  // Every method of the real file, the changes counted first.
  static void wrap(const sqlite3_io_methods& of) {
    real_methods_ = of;
    methods_ = of;
    methods_.xClose = [](sqlite3_file* f) { return real_methods_.xClose(real(f)); };
    methods_.xRead = [](sqlite3_file* f, void* to, int n, sqlite3_int64 at) {
      return real_methods_.xRead(real(f), to, n, at);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* from, int n, sqlite3_int64 at) {
      change(kWrite);
      return real_methods_.xWrite(real(f), from, n, at);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      change(kTruncate);
      return real_methods_.xTruncate(real(f), size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      change(kSync);
      return real_methods_.xSync(real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real_methods_.xFileSize(real(f), size); };
    methods_.xLock = [](sqlite3_file* f, int lock) { return real_methods_.xLock(real(f), lock); };
    methods_.xUnlock = [](sqlite3_file* f, int lock) { return real_methods_.xUnlock(real(f), lock); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real_methods_.xCheckReservedLock(real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real_methods_.xFileControl(real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return real_methods_.xSectorSize(real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return real_methods_.xDeviceCharacteristics(real(f)); };
    // The rollback journal's store needs no shared memory nor memory-mapped pages.
    methods_.iVersion = 1;
  }

  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline sqlite3_io_methods real_methods_{};
  static inline sqlite3_io_methods methods_{};
  static inline long kill_at_ = 0;
  static inline std::string changes_;
};

class SaveKilled : public StoreFolder {
 protected:
  void SetUp() override {
    StoreFolder::SetUp();
    for (std::size_t save = 1; save <= std::size(kEntriesBySave); ++save)
      texts_.push_back(json::to_compact(saved_document(save)));
  }

  // What a load answers once save (0: none) is the stored one.
  std::string load_answer(std::size_t save) const {
    if (save == 0) return "null";
    return R"({"revision":)" + std::to_string(save) + R"(,"document":)" + texts_[save - 1] + "}";
  }

  struct Run {
    std::size_t answered = 0;  // the last save answered with its revision
    bool killed = false;
    std::string changes;  // reported by a run that was not killed
  };

  // Forks a child that opens the store and saves every document, reporting each answered revision
  // on a pipe, killed at change kill_at (0: never; it then reports the changes it made).
  Run run_child(long kill_at) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      KillingVfs::install(kill_at);
      auto opened = open_store(path_);
      if (!opened) _exit(2);
      OrvaneStore store(std::move(opened).value());
      for (std::size_t save = 1; save <= std::size(kEntriesBySave); ++save) {
        const auto answer =
            orvane_save(store, kKey, static_cast<std::int64_t>(save - 1), DocumentText(texts_[save - 1]));
        if (!answer || answer.value() != std::to_string(save)) _exit(3);
        const auto byte = static_cast<char>('0' + save);
        if (write(report[1], &byte, 1) != 1) _exit(4);
      }
      const std::string& changes = KillingVfs::changes();
      _exit(write(report[1], changes.data(), changes.size()) == static_cast<ssize_t>(changes.size()) ? 0 : 5);
    }
    close(report[1]);
    Run run;
    std::string reported;
    char buffer[4096];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
      reported.append(buffer, static_cast<std::size_t>(got));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "kill at " << kill_at;
    }
    const std::size_t saves = std::min(reported.size(), std::size(kEntriesBySave));
    for (std::size_t i = 0; i < saves && reported[i] == static_cast<char>('1' + i); ++i) run.answered = i + 1;
    if (!run.killed) run.changes = reported.substr(run.answered);
    return run;
  }

  std::vector<std::string> texts_;  // of each save's document, compact
};

TEST_F(SaveKilled, KeepsEveryAnsweredSaveAndNeverHalfASave) {
  const Run whole = run_child(0);
  ASSERT_EQ(whole.answered, std::size(kEntriesBySave));
  const std::string& changes = whole.changes;

  // The first and last changes of each run of writes and of each run of other changes (where the
  // journal and the file take turns), and every so many changes within a run.
  std::set<long> kill_points;
  for (std::size_t start = 0; start < changes.size();) {
    const bool writes = changes[start] == KillingVfs::kWrite;
    std::size_t end = start;
    while (end < changes.size() && (changes[end] == KillingVfs::kWrite) == writes) ++end;
    for (std::size_t i = start; i < end; ++i) {
      if (i - start < kRunEnds || end - i <= kRunEnds || (i - start) % kWithinRun == 0)
        kill_points.insert(static_cast<long>(i + 1));
    }
    start = end;
  }

  std::size_t ended_by_kill = 0;
  for (long kill_at : kill_points) {
    const Run run = run_child(kill_at);
    EXPECT_TRUE(run.killed) << "kill at " << kill_at;
    ended_by_kill += run.killed ? 1 : 0;
    auto store = open();
    ASSERT_TRUE(store) << "kill at " << kill_at;
    EXPECT_EQ(query_in_store(*store, "PRAGMA integrity_check"), "ok") << "kill at " << kill_at;
    const std::string loaded = answer_text(orvane_load(*store, kKey));
    // The save under way when the kill came may have reached its commit before its answer.
    const bool as_answered = loaded == load_answer(run.answered);
    const bool one_more = run.answered < std::size(kEntriesBySave) && loaded == load_answer(run.answered + 1);
    EXPECT_TRUE(as_answered || one_more) << "kill at " << kill_at << " of " << changes.size() << " ("
                                         << changes[kill_at - 1] << "), " << run.answered << " saves answered, loaded "
                                         << loaded.substr(0, 40);
  }
  EXPECT_EQ(ended_by_kill, kill_points.size());
}

}  // namespace
}  // namespace orvane::store
