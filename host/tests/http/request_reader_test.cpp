/*
 * Checks how JSON text becomes an HttpRequest and which message a refusal carries. A request may
 * come as an object with named keys or as an array of five positions, and both go through read(),
 * which parses the text and hands the value to http_request_arg. message() takes the error side of
 * the same path. The messages are compared word for word, so a change of wording in the reader
 * shows up here.
 */
#include "modules/orvane_http/rules/request_reader.hpp"

#include <gtest/gtest.h>

#include "json/reader.hpp"

namespace orvane::http {
namespace {

// The text must be valid JSON, so that a refusal comes from the request reader and not from the
// parser.
RequestReadResult read(std::string_view text) {
  const json::ParseResult parsed = json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error;
  return http_request_arg(parsed.value);
}

std::string message(std::string_view text) {
  const RequestReadResult result = read(text);
  if (!result) return result.error();
  // An unexpected success is recorded as a failure and an empty string returned, so the remaining
  // cases still run.
  ADD_FAILURE() << text << " was read";
  return {};
}

// In an object an optional key may be missing or null. The array form has no names, so it needs
// all five elements, with null standing for an absent one.
TEST(RequestReader, ReadsBothFormsWithAbsentAndNullOptionalsAlike) {
  for (const char* text :
       {R"({"id":"i","url":"u","method":"GET"})", R"({"id":"i","url":"u","method":"GET","body":null,"bearer":null})",
        R"(["i","u","GET",null,null])"}) {
    const RequestReadResult result = read(text);
    ASSERT_TRUE(std::holds_alternative<HttpRequest>(result)) << text << ": " << result.error();
    const HttpRequest& request = std::get<HttpRequest>(result);
    EXPECT_EQ(request.id, "i");
    EXPECT_EQ(request.url, "u");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.body, std::nullopt);
    EXPECT_EQ(request.bearer, std::nullopt);
  }
  // Empty strings stay present and do not turn into nullopt. The reader judges neither the URL nor
  // the method: "no url" and "get" are both read.
  const HttpRequest full = std::get<HttpRequest>(read(R"(["","no url","get","",""])"));
  EXPECT_EQ(full.id, "");
  EXPECT_EQ(full.method, "get");
  EXPECT_EQ(full.body, "");
  EXPECT_EQ(full.bearer, "");
  const HttpRequest texts =
      std::get<HttpRequest>(read(R"({"bearer":" t ","body":"{\"a\":\u00e9}","id":"x","method":"POST","url":"u"})"));
  EXPECT_EQ(texts.bearer, " t ");
  EXPECT_EQ(texts.body, "{\"a\":\xC3\xA9}");
}

// The earlier key decides: with url 5 before zzz the type fault is reported, with aaa before url
// the unknown field. A missing field is reported only once the keys present are accepted, so an
// object without id but with zzz still names zzz. Arrays follow the same idea: [5] fails on the
// type of its first element before its length matters, while an empty array fails on length 0.
TEST(RequestReader, RefusesWithTheFirstFaultInKeyOrder) {
  const std::string expected_fields = ", expected one of `id`, `url`, `method`, `body`, `bearer`";
  struct Case {
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"id":"i","url":"u","method":"GET","body":null,"bearer":null,"extra":1})",
       "unknown field `extra`" + expected_fields},
      {R"({"ID":"i","url":"u","method":"GET"})", "unknown field `ID`" + expected_fields},
      {R"({"Body":"b","id":"i","url":"u","method":"GET"})", "unknown field `Body`" + expected_fields},
      {R"({})", "missing field `id`"},
      {R"({"id":"i","method":"GET"})", "missing field `url`"},
      {R"({"id":"i","url":"u"})", "missing field `method`"},
      {R"({"id":5,"url":"u","method":"GET"})", "invalid type: integer `5`, expected a string"},
      {R"({"id":-5,"url":"u","method":"GET"})", "invalid type: integer `-5`, expected a string"},
      {R"({"id":null,"url":"u","method":"GET"})", "invalid type: null, expected a string"},
      {R"({"id":"i","url":"u","method":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"id":"i","url":"u","method":"GET","body":{}})", "invalid type: map, expected a string"},
      {R"({"id":"i","url":"u","method":"GET","bearer":[]})", "invalid type: sequence, expected a string"},
      {R"({"id":"i","url":1.5,"method":"GET"})", "invalid type: floating point `1.5`, expected a string"},
      {R"({"url":5,"zzz":1})", "invalid type: integer `5`, expected a string"},
      {R"({"aaa":1,"url":5})", "unknown field `aaa`" + expected_fields},
      {R"({"method":"GET","url":"u","zzz":1})", "unknown field `zzz`" + expected_fields},
      {R"(["i","u","GET"])", "invalid length 3, expected struct HttpRequest with 5 elements"},
      {R"([])", "invalid length 0, expected struct HttpRequest with 5 elements"},
      {R"([5])", "invalid type: integer `5`, expected a string"},
      {R"(["i","u","GET",null,null,null])", "invalid length 6, expected fewer elements in array"},
      {R"(["i","u","GET",null,7])", "invalid type: integer `7`, expected a string"},
      {R"("text \" \\")", "invalid type: string \"text \\\" \\\\\", expected struct HttpRequest"},
      {R"(7)", "invalid type: integer `7`, expected struct HttpRequest"},
      {R"(null)", "invalid type: null, expected struct HttpRequest"},
      {R"(false)", "invalid type: boolean `false`, expected struct HttpRequest"},
  };
  // The input text is printed with a mismatch, since the cases have no names of their own.
  for (const Case& c : cases) EXPECT_EQ(message(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace orvane::http
