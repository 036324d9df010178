#include "orvane_app.hpp"

#include <gtest/gtest.h>

#include "build_settings.hpp"

TEST(WindowTitle, CarriesVersionWithPreReleaseTagAndEmDash) {
  EXPECT_EQ(orvane::window_title(orvane::build_settings::kProductName, orvane::build_settings::kVersion),
            "Zarn Orvane v0.1.7-beta.1 \xE2\x80\x94 Manual refresh");
}
