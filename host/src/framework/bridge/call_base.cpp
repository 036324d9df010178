#include "framework/bridge/call_base.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace orvane::framework {
namespace {

constexpr std::int64_t kLiteral = -1;

// The spans of a flat JSON array as the page's JSON.stringify writes it (no blanks), read one pair
// at a time: the list is never held as numbers, so it costs nothing beside its text.
class SpanList {
 public:
  explicit SpanList(std::string_view text)
      : text_(text), well_formed_(text.size() >= 2 && text.front() == '[' && text.back() == ']') {}

  struct Span {
    std::int64_t start = 0;
    std::int64_t length = 0;
  };

  // The next span; nothing at the end of the list or at a fault, which ended() then tells apart.
  std::optional<Span> next() {
    Span span;
    if (!well_formed_ || !number(span.start)) return std::nullopt;
    if (!number(span.length)) {
      well_formed_ = false;
      return std::nullopt;
    }
    return span;
  }
  // Whether the whole list was read without a fault.
  bool ended() const { return well_formed_ && at_ == text_.size() - 1; }

 private:
  bool number(std::int64_t& number) {
    const std::size_t end = text_.size() - 1;
    if (at_ >= end) return false;
    const auto [stop, error] = std::from_chars(text_.data() + at_, text_.data() + end, number);
    if (error != std::errc{}) return well_formed_ = false;
    at_ = static_cast<std::size_t>(stop - text_.data());
    if (at_ < end && text_[at_++] != ',') return well_formed_ = false;
    if (at_ == end && text_[end - 1] == ',') return well_formed_ = false;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 1;  // past the opening bracket
  bool well_formed_;
};

}  // namespace

Rebuilt CallBase::apply(const Base& base, std::string_view changes, std::size_t max_bytes) {
  Rebuilt rebuilt;
  const std::size_t line_end = changes.find('\n');
  if (line_end == std::string_view::npos) return rebuilt;
  const std::string_view list = changes.substr(0, line_end);
  const std::string_view literals = changes.substr(line_end + 1);

  // Sizes first, so the result is allocated once and nothing is built for changes that do not fit.
  std::size_t size = 0;
  std::size_t literal_at = 0;
  std::size_t named = 0;
  bool too_large = false;
  SpanList spans(list);
  while (const auto span = spans.next()) {
    if (span->length <= 0 || (span->start < 0 && span->start != kLiteral)) return rebuilt;
    const auto count = static_cast<std::size_t>(span->length);
    const bool literal = span->start == kLiteral;
    const std::size_t limit = literal ? literals.size() - literal_at : base.text.size();
    const std::size_t from = literal ? 0 : static_cast<std::size_t>(span->start);
    if (from > limit || count > limit - from) return rebuilt;
    if (literal) literal_at += count;
    if (!literal && count >= kMinNamedCopyBytes) ++named;
    too_large = too_large || count > max_bytes - size;
    if (!too_large) size += count;
  }
  if (!spans.ended() || literal_at != literals.size()) return rebuilt;
  if (too_large) {
    rebuilt.state = Rebuilt::State::kTooLarge;
    return rebuilt;
  }

  rebuilt.state = Rebuilt::State::kRebuilt;
  rebuilt.note = base.note;
  rebuilt.copied.reserve(named);
  std::string& text = rebuilt.text;
  text.reserve(size);
  literal_at = 0;
  SpanList again(list);
  while (const auto span = again.next()) {
    const auto count = static_cast<std::size_t>(span->length);
    if (span->start == kLiteral) {
      text.append(literals.substr(literal_at, count));
      literal_at += count;
    } else {
      const auto from = static_cast<std::size_t>(span->start);
      if (count >= kMinNamedCopyBytes) rebuilt.copied.push_back({.at = text.size(), .from = from, .length = count});
      text.append(base.text, from, count);
    }
  }
  return rebuilt;
}

CallBase::Taken CallBase::take(std::string_view id, Answer& answer) {
  KeptBase kept = answer.kept;
  std::string text = std::exchange(answer.kept_text, {});
  std::shared_ptr<const BaseNote> note = std::move(answer.note);
  if (kept == KeptBase::kNone || !keeps(text.size()) || id.empty() || id.size() > kBaseIdMaxLength) return {};
  auto replaced = std::exchange(base_, std::make_shared<const Base>(Base{
                                           .id = std::string(id), .text = std::move(text), .note = std::move(note)}));
  return {.heard = kept, .replaced = std::move(replaced)};
}

std::shared_ptr<const Base> CallBase::held(std::string_view id) const {
  if (!base_ || id.empty() || id != base_->id) return nullptr;
  return base_;
}

}  // namespace orvane::framework
