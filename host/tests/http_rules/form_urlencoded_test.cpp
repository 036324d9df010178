// Form decoding of query pairs, as the query rules read them.
#include <gtest/gtest.h>

#include "url/form_urlencoded.hpp"

namespace orvane::http {
namespace {

TEST(FormUrlencoded, SplitsDecodesAndRepairsPairs) {
  const std::vector<url::QueryPair> expected = {
      {"a", "\xEF\xBF\xBD"},               // a lone byte above 0x7F becomes U+FFFD
      {"b", ""},                           // no "=": empty value
      {"", "c"},                           // empty name kept
      {"d", "%zz"},                        // a broken escape stays as written
      {"e", "1=2"},                        // split at the first "=" only
      {"f g", "+"},                        // "+" is a space, "%2B" a plus
      {"$limit", "\xC3\xA9\xEF\xBF\xBD"},  // valid UTF-8 kept, a truncated sequence replaced
      {"b", "x"},                          // repeats kept in order
  };
  EXPECT_EQ(url::parse_form_urlencoded("a=%FF&&b&=c&d=%zz&e=1=2&f+g=%2B&%24limit=%C3%A9%E2%82&b=x&"), expected);
  EXPECT_TRUE(url::parse_form_urlencoded("").empty());
  EXPECT_TRUE(url::parse_form_urlencoded("&&").empty());
}

}  // namespace
}  // namespace orvane::http
