/*
 * Checks which documents reject_credential_fields turns away. Only keys decide, at whatever depth
 * in objects and arrays they stand, and each refusal gives the same message without naming the
 * key.
 */
#include "store/credential_fields.hpp"

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace orvane::store {
namespace {

TEST(RejectCredentialFields, RefusesCredentialKeysAtAnyDepth) {
  // Keys match regardless of case and separators, as Api-Key and pass-word show, and a match
  // inside a longer word is enough: secretary is refused because it contains secret.
  const char* refused[] = {
      R"({"accessToken":1})",
      R"({"refresh_token":null})",
      R"({"a":{"pass-word":"x"}})",
      R"({"Api-Key":1})",
      R"({"SECRET":1})",
      R"({"x.cookie.y":1})",
      R"({"Authorization":"Bearer"})",
      R"({"tokens":1})",
      R"({"passwordHash":1})",
      R"({"secretary":1})",
      R"({"cookies":1})",
      R"({"tokenizer":1})",
      R"({"token_of_absolution":3})",
      R"([{"a":[1,{"b":[{"zz":{"myToken":1}}]}]}])",
      R"({"b":1,"a":[],"zzz":{"token":1}})",
  };
  for (const char* text : refused) {
    const auto checked = reject_credential_fields(DocumentText(std::string(text)));
    ASSERT_FALSE(checked.ok()) << text;
    EXPECT_EQ(checked.error(), "Orvane document contains credential fields");
  }
}

TEST(RejectCredentialFields, PassesValuesAndHarmlessKeys) {
  // Words in values do not count, nor do keys that only resemble a refused one: full-width letters
  // are not folded to ASCII, and authorisation differs from authorization by one letter.
  const char* passed[] = {
      R"({"note":"password token secret"})",
      R"({"sources":[{"id":"zarn:currency:absolution","kind":"currency"}]})",
      R"({"tökén":1,"":2,"--":3,"authorisation":4,"auth":5,"bearer":6,"credential":7,"key":8})",
      R"({"\uff34\uff2f\uff2b\uff25\uff2e":1})",
      R"({})",
      R"([])",
      R"(7)",
      R"("token")",
      R"(true)",
      R"(null)",
  };
  for (const char* text : passed) {
    EXPECT_TRUE(reject_credential_fields(DocumentText(std::string(text))).ok()) << text;
  }
}

}  // namespace
}  // namespace orvane::store
