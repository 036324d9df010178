#include "json/compact_document.hpp"

#include <algorithm>

#include "json/reader.hpp"

namespace orvane::json {
namespace {

class DocumentWalk {
 public:
  DocumentWalk(std::string_view text, KeyMark mark, std::span<const CopiedSpan> copied, const CheckedParts* base)
      : text_(text), scanner_(text, mark), copied_(copied), base_(base) {}

  std::optional<CheckedDocument> run(std::size_t at, int depth) {
    const int object_depth = depth + 1;
    if (object_depth + 1 > kMaxNestingDepth || !next_is(at, '{')) return std::nullopt;
    if (base_ != nullptr) result_.checked.parts.reserve(base_->parts.size() + base_->parts.size() / kGrowthShare);
    std::size_t pos = at + 1;
    if (next_is(pos, '}')) return finish(pos + 1);
    std::string_view previous;
    while (true) {
      const auto key_end = scanner_.string_end(pos, true);
      if (!key_end) return std::nullopt;
      const std::string_view key = text_.substr(pos + 1, *key_end - pos - 2);
      if (!result_.members.empty() && !(previous < key)) return std::nullopt;
      previous = key;
      result_.marked = result_.marked || scanner_.take_marked();
      pos = *key_end;
      if (!next_is(pos, ':')) return std::nullopt;
      const std::size_t value_start = ++pos;
      if (next_is(pos, '[')) {
        // The array's elements are the parts, one level further in.
        ++pos;
        if (next_is(pos, ']')) {
          ++pos;
        } else {
          while (true) {
            const auto end = part(pos, object_depth + 1);
            if (!end) return std::nullopt;
            pos = *end;
            if (next_is(pos, ']')) break;
            if (!next_is(pos, ',')) return std::nullopt;
            ++pos;
          }
          ++pos;
        }
      } else {
        const auto end = part(pos, object_depth);
        if (!end) return std::nullopt;
        pos = *end;
      }
      result_.members.emplace_back(std::string(key), text_.substr(value_start, pos - value_start));
      if (next_is(pos, '}')) return finish(pos + 1);
      if (!next_is(pos, ',')) return std::nullopt;
      ++pos;
    }
  }

 private:
  // Room for a tenth more parts than the base's: a check adds some.
  static constexpr std::size_t kGrowthShare = 10;

  bool next_is(std::size_t at, char c) const { return at < text_.size() && text_[at] == c; }

  std::optional<CheckedDocument> finish(std::size_t end) {
    result_.end = end;
    return std::move(result_);
  }

  // The value at at, inside depth arrays and objects: taken as the base's part it was copied from
  // whole, or checked; where it ends.
  std::optional<std::size_t> part(std::size_t at, int depth) {
    std::optional<std::size_t> end = copied_part(at, depth);
    bool marked = false;
    if (!end) {
      end = scanner_.value_end(at, depth);
      if (!end) return std::nullopt;
      marked = scanner_.take_marked();
    }
    result_.marked = result_.marked || marked;
    if (!marked) result_.checked.parts.push_back({at, *end, depth});
    return end;
  }

  // Where the value at at ends when it is a part of the base, at the same depth, copied whole.
  std::optional<std::size_t> copied_part(std::size_t at, int depth) {
    if (base_ == nullptr) return std::nullopt;
    // The walk goes forward through the text, and so through the copied stretches.
    while (copy_ < copied_.size() && copied_[copy_].at + copied_[copy_].length <= at) ++copy_;
    if (copy_ == copied_.size() || copied_[copy_].at > at) return std::nullopt;
    const CopiedSpan& span = copied_[copy_];
    const std::size_t from = span.from + (at - span.at);
    const auto& parts = base_->parts;
    const auto found = std::lower_bound(parts.begin(), parts.end(), from,
                                        [](const CheckedParts::Part& p, std::size_t start) { return p.start < start; });
    if (found == parts.end() || found->start != from || found->depth != depth) return std::nullopt;
    const std::size_t length = found->end - found->start;
    if (from + length > span.from + span.length) return std::nullopt;
    return at + length;
  }

  std::string_view text_;
  CompactScanner scanner_;
  std::span<const CopiedSpan> copied_;
  const CheckedParts* base_;
  std::size_t copy_ = 0;
  CheckedDocument result_;
};

}  // namespace

std::optional<CheckedDocument> check_compact_document(std::string_view text, std::size_t at, int depth, KeyMark mark,
                                                      std::span<const CopiedSpan> copied, const CheckedParts* base) {
  return DocumentWalk(text, mark, copied, base).run(at, depth);
}

}  // namespace orvane::json
