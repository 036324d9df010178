// Rewriting a value's JSON text, while the reader reads it, into the writer's compact form in the
// text's own buffer: no value is built and, bar numbers spelled longer than the writer spells them,
// no second copy of the text is made, in a fraction of the time and memory of reading the value and
// writing it compact (orvane_store_benchmark --save).
//
// The page writes its ledger in the compact form already (ledger-text.ts), so a save's document is
// checked as it stands (compact_document.hpp) and this rewriter runs only for a document out of it:
// - one that another writer wrote: the month benchmark's ledgers, seeded by orvane_seed_ledger, and
//   the store benchmark's "save", both with their members in the page's order;
// - one that the page's JSON.stringify spells otherwise than the writer: a key with an escape (the
//   check leaves escaped keys to the reader), a number with an exponent's sign (1e+21), keys that
//   differ past the surrogates, which the page orders as UTF-16 and the writer as UTF-8 bytes.
// A stored ledger out of the form (written before it) is read and written again by its load, and
// needs no rewriter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::json {

// A value's text exactly as to_compact writes the value the reader makes of the text.
class CompactText {
 public:
  CompactText() = default;
  // A text found in compact form as it stands, its outermost object's members in ascending order of
  // their keys.
  CompactText(std::string_view text, bool marked, std::vector<std::pair<std::string, std::string_view>> members)
      : text_(text), marked_(marked), members_(std::move(members)) {}

  std::string_view text() const { return text_; }
  // Whether a key that stays in the value was marked; the members that a repeated key's last member
  // replaces do not count, as the reader drops them.
  bool marked() const { return marked_; }
  // The compact text of the member under key when the value is an object that holds one.
  std::optional<std::string_view> member(std::string_view key) const;

 private:
  friend class CompactRewriter;
  std::string_view text_;
  bool marked_ = false;
  std::vector<std::pair<std::string, std::string_view>> members_;  // in ascending order of their keys
};

class CompactRewriter {
 public:
  // Room for moving the members of an object that come out of order; larger moves are made in place.
  static constexpr std::size_t kScratchLimit = std::size_t{1} << 20;

  // A pure test of a key's decoded text; null marks no key.
  using Mark = bool (*)(std::string_view key);

  explicit CompactRewriter(Mark mark, std::size_t scratch_limit = kScratchLimit);

  // The reader's side, in the order of the text. begin starts on the value at text[at], which the
  // rewritten text replaces; an earlier value's result is dropped. Every byte is written only after
  // the reader has read past the place it is written to.
  void begin(std::string& text, std::size_t at);
  void literal(std::string_view word);
  // A number's literal that the writer spells the same way.
  void number_as_written(std::string_view literal);
  // A number that the writer spells otherwise than its literal.
  void number(double value, std::string_view literal);
  void open_string();
  void close_string();
  void open_key();
  void close_key();
  // Bytes of a string that stand as they are written in the text.
  void plain(std::string_view bytes);
  // A character that the text writes as an escape.
  void code_point(char32_t code_point);
  void open_array();
  void close_array();
  void open_object();
  void close_object();
  // Before each element of an array and each member of an object.
  void next_item();

  // The rewritten value, once the reader has read all of it; it lives in the text or in the rewriter.
  const CompactText& result() const { return result_; }

 private:
  struct Open {
    std::size_t first_member;  // in members_
    std::size_t keys_size;     // of owned_keys_ when the object opened
    bool object;
    bool first = true;
    bool marked = false;
  };
  // An object's member: its text from the key's opening quote to the end of its value.
  struct Member {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t key_at = 0;  // in the output, or in owned_keys_ when owned
    std::size_t key_size = 0;
    std::size_t written_key_size = 0;
    bool owned_key = false;  // the key's decoded text differs from its written text
    bool marked = false;
  };

  char* out() { return spilled_ ? spill_.data() : in_place_; }
  const char* out() const { return spilled_ ? spill_.data() : in_place_; }
  void put(char c);
  void write(const char* bytes, std::size_t size);
  void truncate(std::size_t size);
  std::string_view key(const Member& member) const;
  void value_starts();
  void value_done(bool marked);
  bool shape_matches(std::size_t first) const;
  void learn_shape(std::size_t first);
  void settle_members(std::size_t first);
  void reorder(std::size_t first);
  void keep_heaviest_chain();
  void rotate_among_staying(std::size_t moving);
  void place_units(std::size_t region_start);
  void rotate(std::size_t first, std::size_t middle, std::size_t last);
  void rotate_by_swaps(char* first, std::size_t left, std::size_t right);

  Mark mark_;
  std::size_t scratch_limit_;
  char* in_place_ = nullptr;  // where the value began in the text
  std::string spill_;         // the output once a number no longer fits in place
  bool spilled_ = false;
  std::size_t written_ = 0;
  std::vector<Open> open_;
  std::vector<Member> members_;
  std::string owned_keys_;
  bool in_key_ = false;
  bool colon_due_ = false;
  std::size_t key_start_ = 0;
  std::size_t owned_key_start_ = 0;
  bool key_owned_ = false;
  std::string spelled_;
  std::string scratch_;
  // A member being reordered with the comma after it; rank is its final place among the kept ones.
  static constexpr std::size_t kNoUnit = SIZE_MAX;
  struct Unit {
    std::size_t start = 0;
    std::size_t size = 0;
    std::size_t rank = kNoUnit;  // none: a repeated key's earlier member, dropped
    std::size_t final_start = 0;
    std::size_t scratch_at = 0;
    bool stays = false;  // moved within the text, not through the scratch room
  };
  std::vector<std::uint32_t> order_;
  std::vector<Unit> units_;
  std::vector<std::size_t> staying_;
  std::vector<Member> reordered_;
  // What was found of the last object of each shape: records of one kind repeat their keys in one
  // order, so the next one needs only a comparison of its keys.
  struct Shape {
    std::string keys;  // one after another
    std::vector<std::size_t> ends;
    std::vector<bool> marked;
    std::vector<std::uint32_t> order;  // of the kept members, in their final order
    bool in_order = false;             // the keys rise strictly: nothing moves
  };
  static constexpr std::size_t kShapes = 64;  // a power of two
  std::array<Shape, kShapes> shapes_;
  Shape* shape_ = nullptr;  // the current object's
  CompactText result_;
};

// The calls the reader makes for every token, where the compiler can see them.

inline std::string_view CompactRewriter::key(const Member& member) const {
  if (member.owned_key) return std::string_view(owned_keys_).substr(member.key_at, member.key_size);
  return {out() + member.key_at, member.key_size};
}

inline void CompactRewriter::put(char c) {
  if (spilled_) {
    spill_.push_back(c);
  } else {
    in_place_[written_] = c;
  }
  ++written_;
}

inline void CompactRewriter::write(const char* bytes, std::size_t size) {
  if (spilled_) {
    spill_.append(bytes, size);
  } else if (char* to = in_place_ + written_; to != bytes) {
    std::memmove(to, bytes, size);
  }
  written_ += size;
}

inline void CompactRewriter::value_starts() {
  if (colon_due_) {
    colon_due_ = false;
    put(':');
  }
}

inline void CompactRewriter::value_done(bool marked) {
  if (open_.empty()) {
    result_.text_ = std::string_view(out(), written_);
    result_.marked_ = marked;
    return;
  }
  if (open_.back().object) {
    members_.back().end = written_;
    members_.back().marked = members_.back().marked || marked;
  } else {
    open_.back().marked = open_.back().marked || marked;
  }
}

inline void CompactRewriter::literal(std::string_view word) {
  value_starts();
  write(word.data(), word.size());
  value_done(false);
}

inline void CompactRewriter::number_as_written(std::string_view literal) {
  value_starts();
  write(literal.data(), literal.size());
  value_done(false);
}

inline void CompactRewriter::open_string() {
  value_starts();
  put('"');
}

inline void CompactRewriter::close_string() {
  put('"');
  value_done(false);
}

inline void CompactRewriter::open_key() {
  members_.emplace_back();
  members_.back().start = written_;
  put('"');
  in_key_ = true;
  key_start_ = written_;
  key_owned_ = false;
}

inline void CompactRewriter::plain(std::string_view bytes) {
  // Kept first: writing may move the text's bytes over these.
  if (in_key_ && key_owned_) owned_keys_.append(bytes);
  write(bytes.data(), bytes.size());
}

inline void CompactRewriter::next_item() {
  Open& container = open_.back();
  if (!container.first) put(',');
  container.first = false;
}

inline void CompactRewriter::open_array() {
  value_starts();
  open_.push_back({.first_member = members_.size(), .keys_size = owned_keys_.size(), .object = false});
  put('[');
}

inline void CompactRewriter::close_array() {
  const bool marked = open_.back().marked;
  open_.pop_back();
  put(']');
  value_done(marked);
}

inline void CompactRewriter::open_object() {
  value_starts();
  open_.push_back({.first_member = members_.size(), .keys_size = owned_keys_.size(), .object = true});
  put('{');
}

}  // namespace orvane::json
