// The URL parser against the WHATWG conformance vectors (every http or https input without a base).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "url/url.hpp"
#include "url_test_support.hpp"

namespace orvane::http {
namespace {

// Picks the http and https entries without a base from the conformance vectors and compares the
// parser's result with each. The scheme is read here by hand, because the choice of entries must
// not depend on the parser under test. Refusals that come from missing IDNA support are counted
// and reported instead of failing.
std::string scheme_of(std::string_view input) {
  std::size_t start = 0;
  while (start < input.size() && static_cast<unsigned char>(input[start]) <= 0x20) ++start;
  std::string scheme;
  for (std::size_t i = start; i < input.size() && input[i] != ':'; ++i) {
    const char c = input[i];
    // URL parsing drops tabs and line breaks wherever they stand, so an input that splits http
    // with a newline still belongs to the chosen set.
    if (c == '\t' || c == '\n' || c == '\r') continue;
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return scheme;
}

TEST(UrlConformance, MatchesTheWhatwgVectorsForHttpAndHttpsWithoutBase) {
  const auto path = testing::repo_root() / ".." / "shared" / "testdata" / "url" / "urltestdata.json";
  std::ifstream file(path);
  if (!file) {
    // The vectors lie beside the repository; CI always has them, so there their absence is a fault.
    const char* ci = std::getenv("CI");
    if (ci && std::string_view(ci) == "true") FAIL() << "no conformance vectors at " << path;
    GTEST_SKIP() << "skipped: no conformance vectors at " << path;
  }
  const auto cases = nlohmann::json::parse(file);

  int checked = 0;
  int refused_for_idna = 0;
  for (const auto& entry : cases) {
    // The vector list also holds plain strings as section comments, which have no fields to read.
    if (!entry.is_object() || !entry["base"].is_null()) continue;
    const std::string input = entry["input"].get<std::string>();
    const std::string scheme = scheme_of(input);
    if (scheme != "http" && scheme != "https") continue;
    ++checked;
    SCOPED_TRACE(entry["input"].dump());
    const auto url = url::parse_url(input);
    if (entry.value("failure", false)) {
      EXPECT_FALSE(url.has_value()) << "accepted as " << url->href();
      continue;
    }
    const std::string hostname = entry["hostname"].get<std::string>();
    // Only a refusal is excused. A host that does parse is compared in full, even if it would need
    // IDNA.
    if (!url && testing::needs_idna(input, hostname)) {
      ++refused_for_idna;
      continue;
    }
    ASSERT_TRUE(url.has_value()) << "refused";
    EXPECT_EQ(url->href(), entry["href"].get<std::string>());
    EXPECT_EQ(url->host, hostname);
    EXPECT_EQ(url->path, entry["pathname"].get<std::string>());
  }
  // Guards against a changed file format or a selection that matches almost nothing, where the
  // loop would pass with hardly a check.
  EXPECT_GT(checked, 200);
  std::cout << "checked " << checked << " vectors, " << refused_for_idna << " refused for needing IDNA\n";
}

}  // namespace
}  // namespace orvane::http
