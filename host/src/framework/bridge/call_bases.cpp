/*
 * Holds one text with its id and note, and builds a new text from it by following a list of spans.
 * Each span copies either a stretch of the held text or the next unused literals. The list is
 * parsed and checked in full before anything is copied, so changes that do not fit yield nothing
 * rather than a partial text.
 */
#include "framework/bridge/call_bases.hpp"

#include <charconv>
#include <cstdint>
#include <vector>

namespace orvane::framework {
namespace {

constexpr std::int64_t kLiteral = -1;

// The integers of a flat JSON array as the page's JSON.stringify writes it: no blanks.
std::optional<std::vector<std::int64_t>> read_integers(std::string_view text) {
  // The brackets are checked here and the loop stops before the closing one; "[]" gives an empty
  // list, not a failure.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  std::vector<std::int64_t> numbers;
  std::size_t at = 1;
  const std::size_t end = text.size() - 1;
  while (at < end) {
    std::int64_t number = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, number);
    if (error != std::errc{}) return std::nullopt;
    numbers.push_back(number);
    at = static_cast<std::size_t>(stop - text.data());
    if (at < end && text[at++] != ',') return std::nullopt;
    // Refuses a trailing comma: in "[1,]" the comma is consumed and at reaches end, which would
    // otherwise pass for a finished list.
    if (at == end && text[end - 1] == ',') return std::nullopt;
  }
  return numbers;
}

}  // namespace

// The checks come before any assignment, so a refused text leaves the earlier one in place and
// usable.
bool CallBases::keep(std::string_view id, std::string text, std::shared_ptr<const BaseNote> note) {
  if (text.size() < kBaseMinBytes || id.empty() || id.size() > kBaseIdMaxLength) return false;
  id_ = id;
  text_ = std::move(text);
  note_ = std::move(note);
  return true;
}

// With "abcdef" held, the changes "[0,3,-1,2,5,1]", a line feed and "XY" give "abc", "XY" and "f":
// "abcXYf".
std::optional<CallBases::Rebuilt> CallBases::rebuild(std::string_view id, std::string_view changes) const {
  const std::size_t line_end = changes.find('\n');
  if (id_.empty() || id != id_ || line_end == std::string_view::npos) return std::nullopt;
  const auto spans = read_integers(changes.substr(0, line_end));
  if (!spans || spans->size() % 2 != 0) return std::nullopt;
  const std::string_view literals = changes.substr(line_end + 1);

  // Sizes first, so the result is allocated once and nothing is copied for changes that do not fit.
  std::size_t size = 0;
  std::size_t literal_at = 0;
  for (std::size_t i = 0; i < spans->size(); i += 2) {
    const std::int64_t start = (*spans)[i];
    const std::int64_t length = (*spans)[i + 1];
    if (length < 0 || (start < 0 && start != kLiteral)) return std::nullopt;
    const auto count = static_cast<std::size_t>(length);
    // A literal span is measured against the literals still unused, a copied one against the whole
    // held text, so copies may repeat or go backwards.
    const std::size_t limit = start == kLiteral ? literals.size() - literal_at : text_.size();
    const std::size_t from = start == kLiteral ? 0 : static_cast<std::size_t>(start);
    // Each subtraction follows a check that keeps it from wrapping, and size stays within
    // kMaxRebuiltBytes throughout.
    if (from > limit || count > limit - from || count > kMaxRebuiltBytes - size) return std::nullopt;
    if (start == kLiteral) literal_at += count;
    size += count;
  }
  // Leftover literals mean that the list and the literals disagree.
  if (literal_at != literals.size()) return std::nullopt;

  Rebuilt rebuilt{.text = {}, .copied = {}, .note = note_};
  std::string& text = rebuilt.text;
  text.reserve(size);
  literal_at = 0;
  for (std::size_t i = 0; i < spans->size(); i += 2) {
    const auto count = static_cast<std::size_t>((*spans)[i + 1]);
    if ((*spans)[i] == kLiteral) {
      text.append(literals.substr(literal_at, count));
      literal_at += count;
    } else {
      const auto from = static_cast<std::size_t>((*spans)[i]);
      // Recorded before the append, while text.size() is still the position where the stretch will
      // start.
      rebuilt.copied.push_back({.at = text.size(), .from = from, .length = count});
      text.append(text_, from, count);
    }
  }
  return rebuilt;
}

}  // namespace orvane::framework
