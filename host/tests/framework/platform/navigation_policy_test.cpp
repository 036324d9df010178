/*
 * Runs may_show_page over a table of addresses: a page is shown for the orvane scheme with exactly
 * the host localhost and a path after it, whatever the query or fragment, while a port, a user
 * name, a longer host name or a blob wrapper is turned down.
 */
#include "framework/platform/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace orvane::framework {
namespace {

TEST(NavigationPolicy, ShowsOnlyPagesOfTheApplicationsOwnOrigin) {
  struct Case {
    const char* address;
    bool shown;
  };
  const Case cases[] = {
      {"orvane://localhost/orvane.html", true},
      {"orvane://localhost/orvane.html?again=%5B%5D#target", true},
      {"orvane://localhost/", true},
      {"http://127.0.0.1:8080/evil.html", false},
      {"https://zarn.example/orvane.html", false},
      {"orvane://localhost.example/orvane.html", false},
      {"orvane://localhost:1/orvane.html", false},
      {"orvane://user@localhost/orvane.html", false},
      {"orvane://localhost", false},
      {"about:blank", false},
      {"data:text/html,<p>x</p>", false},
      {"blob:orvane://localhost/0b2c", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_show_page(c.address), c.shown) << c.address;
}

}  // namespace
}  // namespace orvane::framework
