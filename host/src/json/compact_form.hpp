// Recognising text that is already in the writer's compact form, so that a stored text can be
// answered as it stands instead of being read into a value and written out again, and a document
// that the page wrote in that form can be stored as it came.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::json {

// True when the reader accepts text and the writer's compact form of the value read is text, byte
// for byte: no blanks, object keys in strictly ascending byte order, numbers and string escapes
// spelled as the writer spells them, valid UTF-8, no deeper nesting than the reader allows. One
// pass over the text, nothing built. False says only that the text needs the reader.
bool is_compact_form(std::string_view text);

// A pure test of an object key's text, as the compact rewriter's; null marks no key.
using KeyMark = bool (*)(std::string_view key);

// Checks values of one text in compact form, as is_compact_form checks a whole text, and tests
// each of their keys with a mark. Keys in compact form need no decoding (a key with an escape is
// left to the reader), and the keys of one document repeat: each key's verdict is kept by its text.
class CompactScanner {
 public:
  CompactScanner(std::string_view text, KeyMark mark) : text_(text), mark_(mark) {}

  // The value at at, inside depth arrays and objects: where it ends when it is in compact form.
  std::optional<std::size_t> value_end(std::size_t at, int depth);
  // A string at at, an object key when key is true (no escape, tested with the mark); where it ends.
  std::optional<std::size_t> string_end(std::size_t at, bool key);

  // Whether a key checked since the last call was marked.
  bool take_marked() { return std::exchange(marked_, false); }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  bool value(int depth);
  bool word(std::string_view expected);
  bool array(int depth);
  bool object(int depth);
  bool string(bool key);
  bool number();
  void test_key(std::string_view key);

  // Verdicts of keys by their text, in a table of this many slots (a power of two); a key whose
  // slot holds another is tested again.
  static constexpr std::size_t kKeySlots = 512;
  struct KnownKey {
    bool tested = false;
    std::string text;
    bool marked = false;
  };

  std::string_view text_;
  KeyMark mark_;
  std::size_t pos_ = 0;
  bool marked_ = false;
  std::string spelled_;
  std::array<KnownKey, kKeySlots> known_keys_;
};

}  // namespace orvane::json
