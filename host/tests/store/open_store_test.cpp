/*
 * Checks how a store file is opened: created, migrated from version 0 to 1, refused, or left as it
 * is. The tests prepare the file with exec_on_file, open it through the fixture, and look at the
 * result with queries on the open store. Refusals are compared by their message. The last test
 * uses two processes, since it is about the lock one instance holds against another.
 */
#include "store/open_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "modules/commands/store_commands.hpp"
#include "store_fixture.hpp"

namespace orvane::store {
namespace {

using OpenStore = StoreFolder;

// SQLite keeps the text of a CREATE TABLE statement in sqlite_master, so the line break and the
// blanks are part of the comparison.
constexpr const char* kSchemaSql =
    "CREATE TABLE orvane_state (\n"
    "                realm_key TEXT PRIMARY KEY, revision INTEGER NOT NULL CHECK(revision > 0), payload TEXT NOT NULL\n"
    "            )";

TEST_F(OpenStore, CreatesAndMigratesAnAbsentOrEmptyFile) {
  for (bool empty_file_first : {false, true}) {
    if (empty_file_first) {
      std::filesystem::remove(path_);
      std::ofstream(path_).close();
    }
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(query_in_store(*store, "PRAGMA user_version"), "1");
    EXPECT_EQ(query_in_store(*store, "SELECT sql FROM sqlite_master WHERE name = 'orvane_state'"), kSchemaSql);
    EXPECT_EQ(query_in_store(*store, "SELECT count(*) FROM sqlite_master"), "2");  // the table and its key index
    EXPECT_EQ(query_in_store(*store, "SELECT count(*) FROM orvane_state"), "0");
    // Freed pages are zeroed only where that writes nothing more (2 is FAST).
    EXPECT_EQ(query_in_store(*store, "PRAGMA secure_delete"), "2");
  }
}

TEST_F(OpenStore, TheLedgerAndItsJournalAreTheOwnersAloneWhateverTheUmask) {
  // With a umask of 0 nothing is taken from the modes asked for, so 0600 can only come from the
  // store's own doing.
  const mode_t before = umask(0);
  auto store = open();
  bool journal_seen = false;
  if (store) {
    // The journal exists while a write transaction is open.
    exec_in_store(*store, "BEGIN IMMEDIATE; INSERT INTO orvane_state VALUES ('k', 1, '{}');");
    if (struct stat info{}; stat((path_ + "-journal").c_str(), &info) == 0) {
      journal_seen = true;
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    exec_in_store(*store, "COMMIT;");
  }
  // The umask belongs to the whole process, so it is put back before the first ASSERT, which could
  // leave the test early.
  umask(before);
  ASSERT_TRUE(store);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Without this check a journal that was not found would let the test pass with its mode never
  // looked at.
  EXPECT_TRUE(journal_seen);
}

TEST_F(OpenStore, VersionZeroKeepsAnExistingTable) {
  // The table has a column the store's own schema lacks, so finding 'kept' in it proves that the
  // migration did not replace it.
  exec_on_file("CREATE TABLE orvane_state (other TEXT); INSERT INTO orvane_state VALUES ('kept');");
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(query_in_store(*store, "PRAGMA user_version"), "1");
  EXPECT_EQ(query_in_store(*store, "SELECT other FROM orvane_state"), "kept");
}

TEST_F(OpenStore, NewerVersionIsRefusedAndLeftUntouched) {
  exec_on_file("CREATE TABLE t (x); PRAGMA user_version = 2;");
  EXPECT_EQ(open_failure(), "Orvane database was created by a newer version");
  exec_on_file("PRAGMA user_version = 2147483647;");
  EXPECT_EQ(open_failure(), "Orvane database was created by a newer version");
  // A negative version is neither newer nor 0: the file opens, but no migration runs, so the
  // version stays -3 and no table is made.
  exec_on_file("PRAGMA user_version = -3;");
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(query_in_store(*store, "PRAGMA user_version"), "-3");
  EXPECT_EQ(query_in_store(*store, "SELECT count(*) FROM sqlite_master WHERE name = 'orvane_state'"), "0");
}

TEST_F(OpenStore, CurrentVersionWithoutTableOpensAndCommandsReportTheSqlError) {
  exec_on_file("PRAGMA user_version = 1;");
  auto store = open();
  ASSERT_TRUE(store);
  const auto loaded = orvane_load(*store, "k");
  EXPECT_FALSE(loaded.ok());
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves open
  // what follows it.
  EXPECT_EQ(answer_text(loaded).rfind("no such table: orvane_state", 0), 0u) << answer_text(loaded);
}

TEST_F(OpenStore, FailedMigrationLeavesTheFileAtVersionZero) {
  // An index already holds the name the migration needs for its table. Once it is dropped, the
  // second opening can reach version 1 only if the failed one left the version at 0.
  exec_on_file("CREATE TABLE other (x); CREATE INDEX orvane_state ON other(x);");
  EXPECT_EQ(open_failure(), "there is already an index named orvane_state");
  exec_on_file("DROP INDEX orvane_state;");
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(query_in_store(*store, "PRAGMA user_version"), "1");
}

TEST_F(OpenStore, RefusesFilesItCannotOpenOrLock) {
  // SQLite can create a missing file but not a missing folder.
  const std::string missing_folder = (folder_ / "missing" / "orvane.sqlite").string();
  auto opened = open_store(missing_folder);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "unable to open database file: " + missing_folder);

  // The temporary stream is destroyed at the end of this statement, which puts the text in the
  // file before it is opened.
  std::ofstream(path_) << "this is not a database, only some text that fills more than one header of bytes";
  EXPECT_EQ(open_failure(), "Orvane database is already open in another instance");
}

// The second instance runs in a child forked before this process touches the file, so the lock
// it meets is the real one between processes.
TEST_F(OpenStore, SecondProcessIsRefusedAndTheFirstKeepsWorking) {
  // go holds the child back until this process has the store open and has saved once; report
  // brings back the child's answer.
  int go[2];
  int report[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char signal = 0;
    // The child leaves through _exit in each case, so it neither returns into the test runner nor
    // flushes output buffers copied from the parent.
    if (read(go[0], &signal, 1) != 1) _exit(2);
    const auto started = std::chrono::steady_clock::now();
    auto opened = open_store(path_);
    const auto waited = std::chrono::steady_clock::now() - started;
    std::string text = opened ? "(opened)" : opened.error();
    // The time shows whether open_store kept trying for the lock or gave up at once; 450 ms or
    // more counts as waited.
    text += std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() >= 450 ? " (waited)" : " (quick)";
    _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  // With the parent's copy of the write end closed, the read below gets end of file if the child
  // ends without writing, instead of blocking.
  close(report[1]);
  auto store = open();
  ASSERT_TRUE(store);
  ASSERT_EQ(answer_text(orvane_save(*store, "k", 0, DocumentText(ledger_document("k")))), "1");
  ASSERT_EQ(write(go[1], "g", 1), 1);
  std::string reported(256, '\0');
  const ssize_t length = read(report[0], reported.data(), reported.size());
  int status = 0;
  waitpid(child, &status, 0);
  // This must come before the resize: a failed read gives -1, which the cast would turn into a
  // huge size.
  ASSERT_GT(length, 0);
  reported.resize(static_cast<std::size_t>(length));
  EXPECT_EQ(reported, "Orvane database is already open in another instance (waited)");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Passing revision 1 and getting 2 shows that the refused opening changed neither the stored
  // revision nor the first instance's ability to write.
  EXPECT_EQ(answer_text(orvane_save(*store, "k", 1, DocumentText(ledger_document("k")))), "2");
  EXPECT_EQ(answer_text(orvane_load(*store, "k")).substr(0, 14), R"({"revision":2,)");
}

}  // namespace
}  // namespace orvane::store
