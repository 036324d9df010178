/*
 * Checks three parts of the transport without a server: the JSON written for a response, the cap
 * on the connect time-out, and the bytes a header value may contain.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "modules/orvane_http/transport/http_client.hpp"
#include "modules/orvane_http/transport/native_response.hpp"

namespace orvane::http {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;

// An absent retryAfter is written as null and an empty one as "". The slash, the byte 7F and UTF-8
// text stay unescaped.
TEST(NativeResponseJson, KeepsTheKeyOrderAndEscapesOnlyWhatJsonNeeds) {
  EXPECT_EQ(serialize_native_response({404, "", std::nullopt}), R"({"status":404,"body":"","retryAfter":null})");
  EXPECT_EQ(serialize_native_response({200, "a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\xC3\xA9", ""}),
            "{\"status\":200,\"body\":\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\",\"retryAfter\":\"\"}");
  EXPECT_EQ(serialize_native_response({65535, "{}", "120"}), R"({"status":65535,"body":"{}","retryAfter":"120"})");
}

TEST(ManualClient, ConnectTimeOutIsCappedAtFifteenSeconds) {
  EXPECT_EQ(connect_timeout_for(30s), 15s);
  EXPECT_EQ(connect_timeout_for(10s), 10s);
  // Half a second over the cap, so 15,500 ms comes back as 15 s.
  EXPECT_EQ(connect_timeout_for(15500ms), 15s);
}

TEST(ManualClient, HeaderValuesRefuseControlBytesButKeepTabsAndUtf8) {
  EXPECT_TRUE(is_valid_header_value(""));
  EXPECT_TRUE(is_valid_header_value("a\tb \xC3\xA9\x80\xFF"));
  // The sv suffix keeps the zero byte: "a\0"sv has length 2, while a plain C string would end
  // after the "a".
  for (const std::string_view bad : {"\n"sv, "\r"sv, "a\0"sv, "\x08"sv, "\x0b"sv, "\x1f"sv, "\x7f"sv}) {
    EXPECT_FALSE(is_valid_header_value(bad)) << static_cast<int>(bad.back());
  }
}

}  // namespace
}  // namespace orvane::http
