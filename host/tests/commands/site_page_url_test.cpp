/*
 * Pins down what parse_site_page_url admits as a sign-in page: https on the site's host or a
 * sub-domain of it, on the default port and without credentials. The first test compares the
 * resulting href, so it covers normalisation as well as admission, and the second expects nothing
 * for near misses and foreign addresses.
 */
#include "modules/site_page_url.hpp"

#include <gtest/gtest.h>

namespace orvane::commands {
namespace {

TEST(SignInPageCheck, AdmitsHttpsPagesOfTheSiteAndItsSubDomains) {
  struct Case {
    const char* text;
    const char* href;
  };
  // Where the two texts differ, the parser has rewritten the input: empty credentials and port 443
  // vanish, leading spaces go, and the host is lower-cased while the path "/Page" keeps its case.
  for (const Case& c :
       {Case{"https://zarn.example", "https://zarn.example/"},
        Case{"https://zarn.example/oauth/authorize?client_id=a&state=b#top",
             "https://zarn.example/oauth/authorize?client_id=a&state=b#top"},
        Case{"https://wiki.zarn.example/Corruption", "https://wiki.zarn.example/Corruption"},
        Case{"https://a.b.zarn.example/", "https://a.b.zarn.example/"},
        // The broker's sign-in page, once the page has upgraded it to https.
        Case{"https://api.zarn.example/oauth/auth?state=s", "https://api.zarn.example/oauth/auth?state=s"},
        Case{"https://ZARN.Example/Page", "https://zarn.example/Page"},
        Case{"https://zarn.example:443/x", "https://zarn.example/x"},
        Case{"https://@zarn.example/x", "https://zarn.example/x"},
        Case{"https://:@zarn.example/x", "https://zarn.example/x"},
        Case{"  HTTPS://zarn.example/a\\b", "https://zarn.example/a/b"}}) {
    const std::optional<url::Url> url = parse_site_page_url(c.text);
    // Has to stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->href(), c.href) << c.text;
  }
}

TEST(SignInPageCheck, RefusesEverythingElse) {
  // "evilzarn.example" ends in the site's name without a dot before it, and
  // "zarn.example.evil.example" merely starts with it, so a plain suffix or prefix comparison
  // would let one of them in. Port 80 is the default for http only, so under https it counts as a
  // foreign port.
  for (const char* text : {"http://zarn.example/",
                           "http://api.zarn.example/oauth/auth?state=s",
                           "https://zarn.example:8443/",
                           "https://zarn.example:80/",
                           "https://user@zarn.example/",
                           "https://user:pw@zarn.example/",
                           "https://:pw@zarn.example/",
                           "https://zarn.example.evil.example/",
                           "https://evilzarn.example/",
                           "https://zarn.example./",
                           "https://zarn.examplex/",
                           "https://example/",
                           "https://127.0.0.1/",
                           "https://[::1]/",
                           "javascript:alert(1)",
                           "file:///etc/passwd",
                           "ftp://zarn.example/",
                           "zarn.example/page",
                           "",
                           "https://"}) {
    EXPECT_EQ(parse_site_page_url(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace orvane::commands
