// The URL parser against Node's WHATWG URL on a few hundred tricky inputs generated at run time.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "unique_handle.hpp"
#include "url/url.hpp"
#include "url_test_support.hpp"

namespace orvane::http {
namespace {

// Has a Node script produce this many inputs with Node's own reading of each, then parses the same
// inputs here and compares. Both sides must agree on refusals as well as on href, host and path.
// Without Node the test is skipped.
constexpr int kInputCount = 400;
// Seconds, kept as text because it goes straight into the command line for timeout.
constexpr const char* kNodeTimeLimit = "60";

// Returns what the script printed, or nullopt when Node can't be run or the pipe can't be opened.
std::optional<std::string> run_node_reference() {
  if (std::system("node --version > /dev/null 2>&1") != 0) return std::nullopt;
  // Looks beside this source file, so the directory the test is started from doesn't matter.
  const auto script = std::filesystem::path(__FILE__).parent_path() / "url_node_reference.mjs";
  const std::string command =
      std::string("timeout ") + kNodeTimeLimit + " node '" + script.string() + "' " + std::to_string(kInputCount);
  UniqueHandle<FILE, pclose> pipe(popen(command.c_str(), "r"));
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 4096> chunk{};
  std::size_t read = 0;
  while ((read = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) out.append(chunk.data(), read);
  return out;
}

TEST(UrlNodeComparison, AgreesWithNodeOnGeneratedInputs) {
  const auto output = run_node_reference();
  if (!output) GTEST_SKIP() << "skipped: node is not available";
  const auto results = nlohmann::json::parse(*output);
  // A shorter list would mean that some inputs were silently left out of the comparison.
  ASSERT_EQ(results.size(), static_cast<std::size_t>(kInputCount));

  // Other schemes are refused by design, so Node's reading of them must be a refusal here.
  int accepted = 0;
  for (const auto& result : results) {
    const std::string input = result["input"].get<std::string>();
    SCOPED_TRACE(result["input"].dump());
    const auto url = url::parse_url(input);
    const bool special = result.value("protocol", "") == "http:" || result.value("protocol", "") == "https:";
    if (!result["ok"].get<bool>() || !special) {
      EXPECT_FALSE(url.has_value()) << "accepted as " << url->href();
      continue;
    }
    const std::string hostname = result["hostname"].get<std::string>();
    // Skips before the count goes up, so hosts refused for IDNA don't help to reach the minimum
    // below.
    if (!url && testing::needs_idna(input, hostname)) continue;
    ASSERT_TRUE(url.has_value()) << "refused";
    ++accepted;
    EXPECT_EQ(url->href(), result["href"].get<std::string>());
    EXPECT_EQ(url->host, hostname);
    EXPECT_EQ(url->path, result["pathname"].get<std::string>());
  }
  // With 400 inputs more than 100 must be accepted, or the run would have compared little besides
  // refusals.
  EXPECT_GT(accepted, kInputCount / 4);
}

}  // namespace
}  // namespace orvane::http
