/*
 * Checks that credential_key_form lower-cases ASCII letters, keeps digits and drops separators and
 * non-ASCII letters, which can leave nothing at all.
 */
#include "credential_key_form.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(CredentialKeyForm, KeepsAsciiLettersAndDigitsInSmallCase) {
  EXPECT_EQ(credential_key_form("Access-Token"), "accesstoken");
  EXPECT_EQ(credential_key_form("Api-Key_2.x"), "apikey2x");
  EXPECT_EQ(credential_key_form("T\xC3\xB6ken9"), "tken9");
  EXPECT_EQ(credential_key_form("\xEF\xBC\xB4\xEF\xBC\xAF\xEF\xBC\xAB"), "");  // full-width TOK
  EXPECT_EQ(credential_key_form("_-. "), "");
  EXPECT_EQ(credential_key_form("--"), "");
}

}  // namespace
}  // namespace orvane
