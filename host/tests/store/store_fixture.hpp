// A ledger file in a fresh temporary folder, and raw SQL on a store's connection for arranging cases.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base_texts.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
#include "store/credential_fields.hpp"
#include "store/open_store.hpp"
#include "store/orvane_store.hpp"

namespace orvane::store {

class StoreFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = (folder_ / "orvane.sqlite").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Opens the ledger file, failing the test when the store refuses it.
  std::unique_ptr<OrvaneStore> open() {
    auto opened = open_store(path_);
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return nullptr;
    }
    return std::make_unique<OrvaneStore>(std::move(opened).value());
  }

  // A command's answer as the page reads it: its JSON text, or its error text.
  static std::string answer_text(const Result<std::string>& answer) { return answer ? answer.value() : answer.error(); }
  static std::string answer_text(const Result<KeptAnswer>& answer) {
    return answer ? answer.value().json : answer.error();
  }

  std::string open_failure() {
    auto opened = open_store(path_);
    return opened ? "(opened)" : opened.error();
  }

  // Runs SQL on a plain connection to the file (the store must not hold it).
  void exec_on_file(const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    Connection connection(raw);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }

  std::filesystem::path folder_;
  std::string path_;
};

// The smallest document the store accepts under key.
inline json::Value ledger_document(const std::string& key) {
  json::Object document;
  document["version"] = 1;
  document["realmKey"] = key;
  document["inventory"] = json::Object();
  for (const char* name : {"jobs", "valuations", "alerts", "attempts", "snapshots", "history"}) {
    document[name] = json::Array();
  }
  return document;
}

// A document as the save command takes it: its text read and rewritten as the command's arguments
// are, keys marked by the credential test.
class DocumentText {
 public:
  explicit DocumentText(const json::Value& document) : DocumentText(json::to_compact(document)) {}
  explicit DocumentText(const std::string& text) : arguments_(R"({"document":)" + text + "}") {
    const auto read = json::parse_rewriting_member(arguments_, "document", rewriter_);
    EXPECT_TRUE(read.ok()) << read.error;
  }
  operator const json::CompactText&() const { return rewriter_.result(); }  // NOLINT(google-explicit-constructor)

 private:
  std::string arguments_;
  json::CompactRewriter rewriter_{is_credential_key};
};

// Runs SQL through the store's own connection, which holds the file's lock.
inline void exec_in_store(OrvaneStore& store, const std::string& sql) {
  static_cast<void>(store.with_connection([&](sqlite3* connection) -> Result<bool> {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    return true;
  }));
}

// The first column of the first row of a query through the store's connection, as text.
inline std::string query_in_store(OrvaneStore& store, const std::string& sql) {
  std::string text = "(no row)";
  static_cast<void>(store.with_connection([&](sqlite3* connection) -> Result<bool> {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection, sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sqlite3_errmsg(connection);
    Statement statement(raw);
    if (statement && sqlite3_step(raw) == SQLITE_ROW) {
      const auto* value = sqlite3_column_text(raw, 0);
      text = value ? reinterpret_cast<const char*>(value) : "NULL";
    }
    return true;
  }));
  return text;
}

}  // namespace orvane::store
