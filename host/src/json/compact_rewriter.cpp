#include "json/compact_rewriter.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "json/writer.hpp"
#include "utf8/utf8.hpp"

namespace orvane::json {
namespace {

// The byte length of the opening and closing quotes and the colon around a member's key.
constexpr std::size_t kKeyFrame = 3;

}  // namespace

std::optional<std::string_view> CompactText::member(std::string_view key) const {
  const auto found =
      std::lower_bound(members_.begin(), members_.end(), key,
                       [](const auto& member, std::string_view wanted) { return member.first < wanted; });
  if (found == members_.end() || found->first != key) return std::nullopt;
  return found->second;
}

CompactRewriter::CompactRewriter(Mark mark, std::size_t scratch_limit) : mark_(mark), scratch_limit_(scratch_limit) {}

void CompactRewriter::begin(std::string& text, std::size_t at) {
  in_place_ = text.data() + at;
  spill_ = std::string();
  spilled_ = false;
  written_ = 0;
  open_.clear();
  members_.clear();
  owned_keys_.clear();
  in_key_ = false;
  colon_due_ = false;
  result_ = CompactText();
}

void CompactRewriter::truncate(std::size_t size) {
  if (spilled_) spill_.resize(size);
  written_ = size;
}

void CompactRewriter::number(double value, std::string_view literal) {
  value_starts();
  spelled_.clear();
  write_double(spelled_, value);
  // The reader has read up to the literal's end; a longer spelling would overrun it.
  if (!spilled_ && spelled_.size() > static_cast<std::size_t>(literal.data() + literal.size() - in_place_) - written_) {
    spill_.assign(in_place_, written_);
    spilled_ = true;
  }
  write(spelled_.data(), spelled_.size());
  value_done(false);
}

void CompactRewriter::close_key() {
  Member& member = members_.back();
  member.written_key_size = written_ - key_start_;
  if (key_owned_) {
    member.owned_key = true;
    member.key_at = owned_key_start_;
    member.key_size = owned_keys_.size() - owned_key_start_;
  } else {
    member.key_at = key_start_;
    member.key_size = member.written_key_size;
  }
  in_key_ = false;
  put('"');
  // The colon follows once the reader has read past the text's own.
  colon_due_ = true;
}

void CompactRewriter::code_point(char32_t code_point) {
  spelled_.clear();
  utf8::append(spelled_, code_point);
  if (in_key_ && key_owned_) owned_keys_ += spelled_;
  if (code_point != '"' && code_point != '\\' && code_point >= 0x20) {
    write(spelled_.data(), spelled_.size());
    return;
  }
  // Written as an escape, so the key's decoded text differs from its written text from here on.
  if (in_key_ && !key_owned_) {
    key_owned_ = true;
    owned_key_start_ = owned_keys_.size();
    owned_keys_.append(out() + key_start_, written_ - key_start_);
    owned_keys_ += spelled_;
  }
  const char c = static_cast<char>(code_point);
  spelled_.clear();
  write_string(spelled_, std::string_view(&c, 1));
  write(spelled_.data() + 1, spelled_.size() - 2);  // without its quotes
}

void CompactRewriter::close_object() {
  const Open object = open_.back();
  if (members_.size() > object.first_member) settle_members(object.first_member);
  put('}');
  bool marked = false;
  for (std::size_t i = object.first_member; i < members_.size(); ++i) marked = marked || members_[i].marked;
  if (open_.size() == 1) {
    // The outermost value: its members are looked up once it is complete, and nothing moves after it.
    for (std::size_t i = object.first_member; i < members_.size(); ++i) {
      const Member& member = members_[i];
      const std::size_t value_start = member.start + member.written_key_size + kKeyFrame;
      result_.members_.emplace_back(std::string(key(member)),
                                    std::string_view(out() + value_start, member.end - value_start));
    }
  }
  members_.resize(object.first_member);
  owned_keys_.resize(object.keys_size);
  open_.pop_back();
  value_done(marked);
}

bool CompactRewriter::shape_matches(std::size_t first) const {
  const Shape& shape = *shape_;
  if (shape.ends.size() != members_.size() - first) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < shape.ends.size(); ++i) {
    if (key(members_[first + i]) != std::string_view(shape.keys).substr(at, shape.ends[i] - at)) return false;
    at = shape.ends[i];
  }
  return true;
}

void CompactRewriter::learn_shape(std::size_t first) {
  Shape& shape = *shape_;
  const std::size_t count = members_.size() - first;
  const auto key_of = [&](std::uint32_t i) { return key(members_[first + i]); };
  shape.keys.clear();
  shape.ends.clear();
  shape.marked.clear();
  shape.in_order = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    shape.keys += key_of(i);
    shape.ends.push_back(shape.keys.size());
    shape.marked.push_back(mark_ != nullptr && mark_(key_of(i)));
    if (i > 0 && !(key_of(i - 1) < key_of(i))) shape.in_order = false;
  }
  shape.order.resize(count);
  std::iota(shape.order.begin(), shape.order.end(), 0);
  if (shape.in_order) return;
  std::stable_sort(shape.order.begin(), shape.order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return key_of(a) < key_of(b); });
  // A repeated key keeps its last member, as the reader keeps its last value; the sort left equal
  // keys in the text's order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 1 < count && key_of(shape.order[i]) == key_of(shape.order[i + 1])) continue;
    shape.order[kept++] = shape.order[i];
  }
  shape.order.resize(kept);
}

// Marks the object's members by their keys and puts them in their final order.
void CompactRewriter::settle_members(std::size_t first) {
  const std::size_t count = members_.size() - first;
  const std::string_view first_key = key(members_[first]);
  const std::string_view last_key = key(members_.back());
  const std::size_t slot = count * 31 + first_key.size() * 7 + last_key.size() +
                           (first_key.empty() ? 0 : static_cast<unsigned char>(first_key.back()));
  shape_ = &shapes_[slot & (kShapes - 1)];
  if (!shape_matches(first)) learn_shape(first);
  for (std::size_t i = 0; i < count; ++i) {
    if (shape_->marked[i]) members_[first + i].marked = true;
  }
  if (!shape_->in_order) reorder(first);
}

void CompactRewriter::reorder(std::size_t first) {
  // Each member moves with the comma after it; the last one's goes where the closing brace will.
  const std::size_t region_start = members_[first].start;
  put(',');
  order_ = shape_->order;
  const std::size_t count = members_.size() - first;
  units_.assign(count, Unit{});
  for (std::size_t i = 0; i < count; ++i) {
    units_[i].start = members_[first + i].start;
    units_[i].size = members_[first + i].end + 1 - units_[i].start;
  }
  for (std::size_t r = 0; r < order_.size(); ++r) units_[order_[r]].rank = r;
  if (written_ - region_start <= scratch_limit_) {
    // A record: its largest member stays, the others go through the scratch room.
    std::size_t largest = order_.front();
    for (const std::uint32_t i : order_) largest = units_[i].size > units_[largest].size ? i : largest;
    units_[largest].stays = true;
  } else {
    keep_heaviest_chain();
  }
  place_units(region_start);
  reordered_.clear();
  for (const std::uint32_t index : order_) {
    Member member = members_[first + index];
    const std::size_t start = units_[index].final_start;
    if (!member.owned_key) member.key_at = start + (member.key_at - member.start);
    member.end = start + (member.end - member.start);
    member.start = start;
    reordered_.push_back(member);
  }
  members_.resize(first);
  members_.insert(members_.end(), reordered_.begin(), reordered_.end());
  truncate(members_.back().end);
}

// For a large object: the heaviest chain of members that already stand in their final order stays,
// found with a prefix maximum over final places (a Fenwick tree) of the heaviest chain ending below
// each. Of the others, the smallest go through the scratch room while it lasts, and each larger one
// is rotated in among the staying members and stays from then on.
void CompactRewriter::keep_heaviest_chain() {
  const std::size_t count = units_.size();
  const std::size_t places = order_.size();
  struct Best {
    std::size_t weight = 0;
    std::size_t unit = kNoUnit;
  };
  std::vector<Best> tree(places + 1);
  std::vector<std::size_t> before(count, kNoUnit);
  const auto best_below = [&](std::size_t place) {
    Best best;
    for (; place > 0; place &= place - 1) best = tree[place].weight > best.weight ? tree[place] : best;
    return best;
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (units_[i].rank == kNoUnit) continue;
    const Best below = best_below(units_[i].rank);
    before[i] = below.unit;
    const Best chain{below.weight + units_[i].size, i};
    for (std::size_t place = units_[i].rank + 1; place <= places; place += place & (~place + 1)) {
      if (tree[place].weight < chain.weight) tree[place] = chain;
    }
  }
  for (std::size_t i = best_below(places).unit; i != kNoUnit; i = before[i]) units_[i].stays = true;

  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < count; ++i) {
    if (units_[i].rank != kNoUnit && !units_[i].stays) others.push_back(i);
  }
  std::sort(others.begin(), others.end(),
            [&](std::size_t a, std::size_t b) { return units_[a].size < units_[b].size; });
  std::size_t room = scratch_limit_;
  for (const std::size_t i : others) {
    if (units_[i].size <= room) {
      room -= units_[i].size;
      continue;
    }
    rotate_among_staying(i);
  }
}

// Moves a unit next to the staying units of the nearest final places below and above its own.
void CompactRewriter::rotate_among_staying(std::size_t moving) {
  Unit& unit = units_[moving];
  std::size_t below = kNoUnit;
  std::size_t above = kNoUnit;
  for (std::size_t j = 0; j < units_.size(); ++j) {
    if (!units_[j].stays) continue;
    if (units_[j].rank < unit.rank && (below == kNoUnit || units_[j].rank > units_[below].rank)) below = j;
    if (units_[j].rank > unit.rank && (above == kNoUnit || units_[j].rank < units_[above].rank)) above = j;
  }
  std::size_t from = unit.start;
  std::size_t to = unit.start;
  std::size_t place = unit.start;
  bool rightwards = false;
  if (above != kNoUnit && unit.start > units_[above].start) {
    from = units_[above].start;
    to = unit.start + unit.size;
    rotate(from, unit.start, to);
    place = from;
    rightwards = true;  // the units it passes
  } else if (below != kNoUnit && unit.start < units_[below].start) {
    from = unit.start;
    to = units_[below].start + units_[below].size;
    rotate(from, unit.start + unit.size, to);
    place = to - unit.size;
  }
  for (std::size_t j = 0; j < units_.size(); ++j) {
    if (j == moving || units_[j].start < from || units_[j].start >= to) continue;
    units_[j].start = rightwards ? units_[j].start + unit.size : units_[j].start - unit.size;
  }
  unit.start = place;
  unit.stays = true;
}

// Lays the kept units out in their final order from region_start: the moving ones are copied out
// first; the staying ones lie in their final order, so those moving left go first from the left,
// then those moving right from the right, and none is overwritten before it moves.
void CompactRewriter::place_units(std::size_t region_start) {
  std::size_t at = region_start;
  for (const std::uint32_t index : order_) {
    units_[index].final_start = at;
    at += units_[index].size;
  }
  scratch_.clear();
  staying_.clear();
  for (std::size_t i = 0; i < units_.size(); ++i) {
    Unit& unit = units_[i];
    if (unit.rank == kNoUnit) continue;
    if (unit.stays) {
      staying_.push_back(i);
    } else {
      unit.scratch_at = scratch_.size();
      scratch_.append(out() + unit.start, unit.size);
    }
  }
  std::sort(staying_.begin(), staying_.end(),
            [&](std::size_t a, std::size_t b) { return units_[a].start < units_[b].start; });
  for (const std::size_t i : staying_) {
    const Unit& unit = units_[i];
    if (unit.final_start <= unit.start) std::memmove(out() + unit.final_start, out() + unit.start, unit.size);
  }
  for (auto i = staying_.rbegin(); i != staying_.rend(); ++i) {
    const Unit& unit = units_[*i];
    if (unit.final_start > unit.start) std::memmove(out() + unit.final_start, out() + unit.start, unit.size);
  }
  for (const Unit& unit : units_) {
    if (unit.rank != kNoUnit && !unit.stays) {
      std::memcpy(out() + unit.final_start, scratch_.data() + unit.scratch_at, unit.size);
    }
  }
}

void CompactRewriter::rotate(std::size_t first, std::size_t middle, std::size_t last) {
  char* base = out();
  const std::size_t left = middle - first;
  const std::size_t right = last - middle;
  if (left <= right && left <= scratch_limit_) {
    scratch_.assign(base + first, left);
    std::memmove(base + first, base + middle, right);
    std::memcpy(base + first + right, scratch_.data(), left);
  } else if (right < left && right <= scratch_limit_) {
    scratch_.assign(base + middle, right);
    std::memmove(base + first + right, base + first, left);
    std::memcpy(base + first, scratch_.data(), right);
  } else {
    rotate_by_swaps(base + first, left, right);
  }
}

// Both sides larger than the scratch room: the shorter side is swapped with the far end of the
// longer one, which leaves it in its final place and a smaller rotation behind (Gries and Mills).
void CompactRewriter::rotate_by_swaps(char* first, std::size_t left, std::size_t right) {
  const auto swap_blocks = [&](char* a, char* b, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      const std::size_t piece = std::min(size - done, std::max<std::size_t>(scratch_limit_, 1));
      scratch_.assign(a + done, piece);
      std::memcpy(a + done, b + done, piece);
      std::memcpy(b + done, scratch_.data(), piece);
      done += piece;
    }
  };
  while (left > 0 && right > 0) {
    if (left <= right) {
      swap_blocks(first, first + left + right - left, left);
      right -= left;
    } else {
      swap_blocks(first, first + left, right);
      first += right;
      left -= right;
    }
  }
}

}  // namespace orvane::json
