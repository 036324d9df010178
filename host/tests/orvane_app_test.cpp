/*
 * Checks that window_title places the version between name and refresh label.
 */
#include "orvane_app.hpp"

#include <gtest/gtest.h>

TEST(WindowTitle, CarriesVersionWithPreReleaseTagAndEmDash) {
  EXPECT_EQ(orvane::window_title("Zarn Orvane", "0.1.7-beta.1"),
            "Zarn Orvane v0.1.7-beta.1 \xE2\x80\x94 Manual refresh");
}
