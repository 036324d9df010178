// Checking a large object that should be in the writer's compact form part by part: the values of
// its members, and the elements of those members that are arrays (a ledger's records). A part
// copied whole from a text checked before, the base of a call sent as its changes against that
// text, is taken as it was checked there; only the parts that changed are read.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/compact_form.hpp"

namespace orvane::json {

// A stretch of a text copied from its base: text[at, at + length) is base[from, from + length).
struct CopiedSpan {
  std::size_t at = 0;
  std::size_t from = 0;
  std::size_t length = 0;
};

// The parts of a text found in compact form with no marked key, in the order of the text.
struct CheckedParts {
  struct Part {
    std::size_t start = 0;
    std::size_t end = 0;
    int depth = 0;  // the arrays and objects around it
  };
  std::vector<Part> parts;
};

struct CheckedDocument {
  std::size_t end = 0;  // of the object in its text
  bool marked = false;  // a key of it is marked
  // The members of the object by key, in ascending order, each with the text of its value.
  std::vector<std::pair<std::string, std::string_view>> members;
  CheckedParts checked;
};

// The object at text[at], nested in depth arrays and objects, when it is in compact form; each of
// its keys tested with mark. copied says which stretches of text came from the text whose parts
// base holds (null: none did), in the order of the text. Nothing when the object is not in compact
// form, which says only that it needs the reader.
std::optional<CheckedDocument> check_compact_document(std::string_view text, std::size_t at, int depth, KeyMark mark,
                                                      std::span<const CopiedSpan> copied, const CheckedParts* base);

}  // namespace orvane::json
