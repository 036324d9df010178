/*
 * Runs the load and save commands against a SQLite file and compares their answers as text. Each
 * test gets a fresh folder, so a realm key has no row until the test saves one or inserts it with
 * raw SQL. Raw inserts set up rows that a first save would not produce, and stored_row reads the
 * table past the commands to show what a refused save left behind. answer_text folds success and
 * error into one string, so tests that must tell them apart also look at ok().
 */
#include "modules/commands/store_commands.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "store_fixture.hpp"

namespace orvane::store {
namespace {

class StoreCommands : public StoreFolder {
 protected:
  // The base has to run first, since it sets the path_ that open() reads. The assertion keeps the
  // test body from running with a null store_.
  void SetUp() override {
    StoreFolder::SetUp();
    store_ = open();
    ASSERT_TRUE(store_);
  }

  Result<std::string> save(const std::string& key, std::int64_t expected, const json::Value& document) {
    return orvane_save(*store_, key, expected, document);
  }
  Result<std::string> save_text(const std::string& key, std::int64_t expected, const std::string& document_text) {
    const auto parsed = json::parse(document_text);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. After
    // bad text the save still goes ahead with the value the parser left.
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return save(key, expected, parsed.value);
  }
  // Joins revision and payload with one space, as in "4 {...}", so a test can cut off the revision
  // by its leading characters. The key is pasted between single quotes and must contain none
  // itself.
  std::string stored_row(const std::string& key) {
    return query_in_store(*store_,
                          "SELECT revision || ' ' || payload FROM orvane_state WHERE realm_key = '" + key + "'");
  }

  std::unique_ptr<OrvaneStore> store_;
};

// Works on its own copy, so one good document can be the base of many variants. An existing member
// is overwritten and a missing one added; the document must be an object.
json::Value with_member(json::Value document, const std::string& name, json::Value member) {
  document.as_object().insert_or_assign(name, std::move(member));
  return document;
}

TEST_F(StoreCommands, RevisionsRiseByOneUnderCompareAndSwap) {
  EXPECT_EQ(answer_text(orvane_load(*store_, "k")), "null");
  EXPECT_EQ(answer_text(save("k", 0, ledger_document("k"))), "1");
  struct Step {
    std::int64_t expected;
    const char* answer;
  };
  // Starting from revision 1: 0 is behind and refused, 1 gives 2, 2 gives 3, a second 2 is now
  // stale, 5 is ahead and refused as well, and 3 gives 4. A refusal uses up no number.
  const Step steps[] = {
      {0, "Storage conflict: refresh and retry"}, {1, "2"}, {2, "3"}, {2, "Storage conflict: refresh and retry"},
      {5, "Storage conflict: refresh and retry"}, {3, "4"},
  };
  for (const auto& step : steps) {
    // The threshold records the expected revision and so marks which save wrote the row: after the
    // loop it must be 3, from the step that answered 4.
    const auto reply = save("k", step.expected, with_member(ledger_document("k"), "threshold", step.expected));
    EXPECT_EQ(answer_text(reply), step.answer) << step.expected;
    // A conflict must arrive as an error, not as a successful answer with the same words.
    EXPECT_EQ(reply.ok(), std::string(step.answer).find("conflict") == std::string::npos);
  }
  EXPECT_EQ(stored_row("k").substr(0, 2), "4 ");
  EXPECT_NE(stored_row("k").find(R"("threshold":3)"), std::string::npos);
  // An absent key counts as revision 0, so expecting 1 conflicts and creates no row.
  EXPECT_EQ(answer_text(save("other", 1, ledger_document("other"))), "Storage conflict: refresh and retry");
  EXPECT_EQ(stored_row("other"), "(no row)");
}

TEST_F(StoreCommands, LoadAnswersRevisionThenTheDocumentWithSortedMembers) {
  // The result is dropped because the stored row below shows whether the save worked. Saving
  // respells the text: 1e+21 becomes 1e21, 2.50 becomes 2.5, the escape becomes the letter itself,
  // and members are sorted inside inventory too.
  static_cast<void>(
      save_text("k", 0,
                R"({"version":1,"realmKey":"k","inventory":{"z":1,"a":[1e+21,2.50]},"jobs":[],"valuations":[],
               "alerts":[],"attempts":[],"snapshots":[],"history":[],"note":"\u00e9/"})"));
  const std::string payload =
      R"({"alerts":[],"attempts":[],"history":[],"inventory":{"a":[1e21,2.5],"z":1},"jobs":[],"note":"é/",)"
      R"("realmKey":"k","snapshots":[],"valuations":[],"version":1})";
  EXPECT_EQ(stored_row("k"), "1 " + payload);
  const auto loaded = orvane_load(*store_, "k");
  EXPECT_TRUE(loaded.ok());
  EXPECT_EQ(answer_text(loaded), R"({"revision":1,"document":)" + payload + "}");
  // Keys are matched by case: K finds nothing although k has a row.
  EXPECT_EQ(answer_text(orvane_load(*store_, "K")), "null");
  EXPECT_EQ(answer_text(orvane_load(*store_, "")), "null");
}

TEST_F(StoreCommands, LoadSortsAndDeduplicatesStoredMembersAndKeepsTheNestingLimit) {
  // Raw SQL bypasses save, so the load itself must tidy this text: the last b, 3, wins, a moves
  // ahead of it, and the two spaces after the closing brace are accepted.
  exec_in_store(*store_, R"(INSERT INTO orvane_state VALUES ('dup', 7, '{"b":1,"a":2,"b":3}  '))");
  EXPECT_EQ(answer_text(orvane_load(*store_, "dup")), R"({"revision":7,"document":{"a":2,"b":3}})");

  // 127 nested arrays are read, while the 128th opening bracket, at column 128, is one too many.
  // The payloads are bare arrays, so load does not insist on an object.
  const std::string deep_127 = std::string(127, '[') + std::string(127, ']');
  const std::string deep_128 = "[" + deep_127 + "]";
  exec_in_store(*store_, "INSERT INTO orvane_state VALUES ('deep127', 1, '" + deep_127 + "')");
  exec_in_store(*store_, "INSERT INTO orvane_state VALUES ('deep128', 1, '" + deep_128 + "')");
  exec_in_store(*store_, R"(INSERT INTO orvane_state VALUES ('trailing', 1, '{} x'))");
  EXPECT_TRUE(orvane_load(*store_, "deep127").ok());
  EXPECT_EQ(answer_text(orvane_load(*store_, "deep128")), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(answer_text(orvane_load(*store_, "trailing")), "trailing characters at line 1 column 4");
}

TEST_F(StoreCommands, LoadRefusesRowsOfTheWrongKind) {
  struct Case {
    const char* row;
    const char* text;
  };
  // 1.5 and 'x' have no integer form, so SQLite keeps them as real and text. The blob holds the
  // bytes of {} and is still refused for its type. A CAST from blob to text does not check the
  // bytes: in 22 e2 28 a1 22 the e2 at index 1 lacks a continuation byte, and in 22 61 e2 82 the
  // sequence from index 2 is cut off by the end.
  const Case cases[] = {
      {"('real', 1.5, '{}')", "Invalid column type Real at index: 0, name: revision"},
      {"('blob', 1, x'7b7d')", "Invalid column type Blob at index: 1, name: payload"},
      {"('text', 'x', '{}')", "Invalid column type Text at index: 0, name: revision"},
      {"('bad', 1, CAST(x'22e228a122' AS TEXT))",
       "Conversion error from type Text at index: 1, invalid utf-8 sequence of 1 bytes from index 1"},
      {"('cut', 1, CAST(x'2261e282' AS TEXT))",
       "Conversion error from type Text at index: 1, incomplete utf-8 byte sequence from index 2"},
  };
  for (const auto& c : cases) exec_in_store(*store_, std::string("INSERT INTO orvane_state VALUES ") + c.row);
  for (const auto& c : cases) {
    // Takes the key from between the first two quotes: in ('real', ... it starts at position 2 and
    // the closing quote is at 6, so 4 characters are copied. Each row must therefore begin with
    // its quoted key.
    const std::string key = std::string(c.row).substr(2, std::string(c.row).find('\'', 2) - 2);
    const auto loaded = orvane_load(*store_, key);
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(answer_text(loaded), c.text) << key;
  }
}

TEST_F(StoreCommands, LoadAnswersLongTextsWholeAndRefusesAnEmptyOne) {
  // Many pages of the file, a revision of several digits and a last character outside ASCII.
  const json::Value long_document = with_member(ledger_document("long"), "note", std::string(300'000, 'n') + "é");
  const std::string payload = json::to_compact(long_document);
  exec_in_store(*store_, "INSERT INTO orvane_state VALUES ('long', 1234567, '" + payload + "')");
  EXPECT_EQ(answer_text(orvane_load(*store_, "long")), R"({"revision":1234567,"document":)" + payload + "}");
  ASSERT_EQ(answer_text(save("long", 1234567, with_member(long_document, "threshold", 5))), "1234568");
  const auto reloaded = json::parse(answer_text(orvane_load(*store_, "long")));
  ASSERT_TRUE(reloaded.ok()) << reloaded.error;
  // Both sides are written by to_compact, so the values are compared and not the order of revision
  // and document in the answer. The threshold shows that the save replaced the long payload.
  EXPECT_EQ(json::to_compact(reloaded.value),
            json::to_compact(json::Value(
                json::Object{{"revision", 1234568}, {"document", with_member(long_document, "threshold", 5)}})));

  exec_in_store(*store_, "INSERT INTO orvane_state VALUES ('empty', 1, '')");
  EXPECT_EQ(answer_text(orvane_load(*store_, "empty")), "EOF while parsing a value at line 1 column 0");
}

// A file at version 0 keeps the table it already had (see open_store_test); loads still answer the
// keyed row's text, whatever the table's layout or the file's text encoding.
using LoadFromTablesOfOtherLayouts = StoreFolder;

TEST_F(LoadFromTablesOfOtherLayouts, AnswerTheKeyedRow) {
  // Row a is stored second; the rowid column of the second layout names the other row's rowid.
  struct Case {
    const char* name;
    const char* table;
    const char* rows;
  };
  // In the second layout SQLite numbers the rows itself, b as 1 and a as 2, but the name rowid
  // reads the declared column, which holds 1 for a. A load that went from key to rowid and back
  // would answer b's text; in the first layout it would find no rowid at all.
  const Case cases[] = {
      {"without rowid", "(realm_key TEXT PRIMARY KEY, revision INTEGER, payload TEXT) WITHOUT ROWID",
       R"(('b', 3, '{"row":"b"}'), ('a', 2, '{"note":"é","row":"a"}'))"},
      {"a column named rowid", "(rowid INTEGER, realm_key TEXT PRIMARY KEY, revision INTEGER, payload TEXT)",
       R"((2, 'b', 3, '{"row":"b"}'), (1, 'a', 2, '{"note":"é","row":"a"}'))"},
  };
  for (const char* encoding : {"UTF-8", "UTF-16le"}) {
    for (const auto& c : cases) {
      std::filesystem::remove(path_);
      exec_on_file(std::string("PRAGMA encoding = '") + encoding + "'; CREATE TABLE orvane_state " + c.table +
                   "; INSERT INTO orvane_state VALUES " + c.rows + ";");
      auto store = open();
      ASSERT_TRUE(store);
      EXPECT_EQ(answer_text(orvane_load(*store, "a")), R"({"revision":2,"document":{"note":"é","row":"a"}})")
          << c.name << ", " << encoding;
      EXPECT_EQ(answer_text(orvane_load(*store, "c")), "null") << c.name << ", " << encoding;
    }
  }
}

TEST_F(StoreCommands, SaveRefusesInvalidArgumentsAndShapes) {
  const json::Value good = ledger_document("k");
  auto without = [&](const char* name) {
    json::Value document = good;
    document.as_object().erase(name);
    return document;
  };
  // Each is saved with 0 for a key that has no row, so the revision cannot be the reason for the
  // refusal. The version must be the integer 1, not 1.0, "1" or true, and realmKey must equal the
  // key exactly.
  const json::Value refused[] = {
      with_member(good, "version", 1.0),
      with_member(good, "version", 2),
      with_member(good, "version", "1"),
      with_member(good, "version", true),
      without("version"),
      with_member(good, "realmKey", "K"),
      with_member(good, "realmKey", "k "),
      with_member(good, "realmKey", 1),
      with_member(good, "inventory", json::Array()),
      with_member(good, "jobs", json::Object()),
      without("history"),
      without("snapshots"),
      json::Array(),
      "k",
      json::Value(),
  };
  for (const auto& document : refused) {
    EXPECT_EQ(answer_text(save("k", 0, document)), "Invalid Orvane document or realm") << json::to_compact(document);
  }
  EXPECT_EQ(answer_text(save("k", -1, good)), "Invalid Orvane document or realm");

  const std::string key_2500(2500, 'k');
  const std::string key_2501(2501, 'k');
  // 834 euro signs of three bytes each make 2502 bytes but only 834 characters, so this refusal
  // shows that the limit of 2500 counts bytes.
  std::string key_2502;
  for (int i = 0; i < 834; ++i) key_2502 += "€";
  EXPECT_EQ(answer_text(save(key_2500, 0, ledger_document(key_2500))), "1");
  EXPECT_EQ(answer_text(save(key_2501, 0, ledger_document(key_2501))), "Invalid Orvane document or realm");
  EXPECT_EQ(answer_text(save(key_2502, 0, ledger_document(key_2502))), "Invalid Orvane document or realm");
  EXPECT_EQ(answer_text(save("", 0, ledger_document(""))), "1");

  // Members outside the required shape are not checked, so realm and listingActions may hold a
  // plain 5. The refusals above stored nothing for k, which is why this save answers 1.
  json::Value loose = without("threshold");
  loose = with_member(loose, "realm", 5);
  loose = with_member(loose, "listingActions", 5);
  EXPECT_EQ(answer_text(save("k", 0, loose)), "1");
  EXPECT_EQ(stored_row("k").substr(0, 2), "1 ");
}

TEST_F(StoreCommands, CredentialKeysAreRefusedBeforeTheShapeAndNothingChanges) {
  // The word token in a value is accepted; the check looks at member names.
  ASSERT_EQ(answer_text(save("k", 0, with_member(ledger_document("k"), "note", "the token is elsewhere"))), "1");
  const std::string before = stored_row("k");
  json::Value nested = ledger_document("k");
  // The name sits in an object in an array in another object of the history array, so the check
  // has to descend through both kinds of nesting.
  nested.as_object()["history"] = json::parse(R"([{"entries":[{"sessionCookie":"x"}]}])").value;
  EXPECT_EQ(answer_text(save("k", 1, nested)), "Orvane document contains credential fields");
  // This document also lacks the required members, yet the credential message is the one that
  // comes back.
  EXPECT_EQ(answer_text(save("k", 1, json::parse(R"({"apiKey":1})").value)),
            "Orvane document contains credential fields");
  EXPECT_EQ(answer_text(save("k", 1, with_member(ledger_document("k"), "token_of_absolution", 1))),
            "Orvane document contains credential fields");
  EXPECT_EQ(stored_row("k"), before);
  EXPECT_EQ(answer_text(save("k", 1, ledger_document("k"))), "2");
}

TEST_F(StoreCommands, SizeLimitCountsTheCompactPayload) {
  constexpr std::size_t kLimit = 67'108'864;
  const std::string empty_note = json::to_compact(with_member(ledger_document("k"), "note", ""));
  // Each x adds one byte, so filler is what the limit leaves after the rest of the document. A
  // payload of exactly 64 times 1,048,576 bytes is accepted and one more x is refused.
  const std::size_t filler = kLimit - empty_note.size();
  const json::Value largest = with_member(ledger_document("k"), "note", std::string(filler, 'x'));
  ASSERT_EQ(json::to_compact(largest).size(), kLimit);
  EXPECT_EQ(answer_text(save("k", 0, largest)), "1");
  EXPECT_EQ(answer_text(save("k", 1, with_member(ledger_document("k"), "note", std::string(filler + 1, 'x')))),
            "Orvane ledger exceeds 64 MB; export history before continuing");
  // length counts characters, which equal bytes here because the payload is plain ASCII. Revision
  // 1 shows that the refused save left the row alone.
  EXPECT_EQ(query_in_store(*store_, "SELECT revision || ' ' || length(payload) FROM orvane_state"), "1 67108864");
}

TEST_F(StoreCommands, FailureInsideTheTransactionRollsBack) {
  ASSERT_EQ(answer_text(save("k", 0, ledger_document("k"))), "1");
  const std::string before = stored_row("k");
  // RAISE(ABORT) undoes the statement but leaves the surrounding transaction open, so the save
  // must roll back itself. The trigger fires only for payloads containing boom, which lets the
  // later plain save through.
  exec_in_store(*store_,
                "CREATE TRIGGER refuse BEFORE UPDATE ON orvane_state WHEN NEW.payload LIKE '%boom%' "
                "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
  EXPECT_EQ(answer_text(save("k", 1, with_member(ledger_document("k"), "note", "boom"))), "refused by trigger");
  EXPECT_EQ(stored_row("k"), before);
  EXPECT_EQ(query_in_store(*store_, "SELECT 1"), "1");  // no transaction left open
  EXPECT_EQ(answer_text(save("k", 1, ledger_document("k"))), "2");

  exec_in_store(*store_, "DROP TABLE orvane_state");
  const auto missing = save("k", 2, ledger_document("k"));
  EXPECT_FALSE(missing.ok());
  // Only the start is compared, so the message may go on after the table's name.
  EXPECT_EQ(answer_text(missing).rfind("no such table: orvane_state", 0), 0u) << answer_text(missing);
}

TEST_F(StoreCommands, RevisionAtTheLargestIntegerIsNotOverflowed) {
  constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
  // The revision after this one would not fit in 64 bits. The payload {} lacks the required
  // members and loads all the same, since load does not check the shape.
  exec_in_store(*store_, "INSERT INTO orvane_state VALUES ('k', 9223372036854775807, '{}')");
  EXPECT_EQ(answer_text(orvane_load(*store_, "k")), R"({"revision":9223372036854775807,"document":{}})");
  EXPECT_EQ(answer_text(save("k", kLargest, ledger_document("k"))), "Invalid Orvane document or realm");
  EXPECT_EQ(stored_row("k"), "9223372036854775807 {}");
  // Integer addition that overflows in SQLite yields a real, so the type confirms that no such sum
  // was stored.
  EXPECT_EQ(query_in_store(*store_, "SELECT typeof(revision) FROM orvane_state"), "integer");
}

TEST_F(StoreCommands, FaultInsideACommandPoisonsTheLockForGood) {
  ASSERT_EQ(answer_text(save("k", 0, ledger_document("k"))), "1");
  // The exception reaches the caller and leaves the lock unusable: the commands below answer with
  // an error, even the save that expects the right revision, 1.
  EXPECT_THROW(store_->with_connection([](sqlite3*) -> Result<bool> { throw std::runtime_error("fault"); }),
               std::runtime_error);
  EXPECT_EQ(answer_text(orvane_load(*store_, "k")), "Orvane store lock failed");
  EXPECT_EQ(answer_text(save("k", 1, ledger_document("k"))), "Orvane store lock failed");
  EXPECT_FALSE(orvane_load(*store_, "k").ok());
}

}  // namespace
}  // namespace orvane::store
