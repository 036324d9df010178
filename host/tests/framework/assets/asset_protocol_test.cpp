/*
 * Checks how a request path becomes a stored asset, and how the response gets its content type,
 * body and security policy. The helpers build a blob in memory with brotli-packed records, the
 * fixture parses it into a table, and the tests request paths from that table. Pages holding nonce
 * placeholders get a policy completed per response, while other pages keep the configured one. The
 * closing tests call the policy, path decoding and index parsing functions directly.
 */
#include "framework/assets/asset_protocol.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "build_settings.hpp"

namespace fw = orvane::framework;

namespace {

// Writes the lowest byte first whatever the host's byte order: a 32-bit 5 becomes 05 00 00 00. The
// width comes from T, so callers name it explicitly.
template <typename T>
void put(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 1);
  // size goes in as the room available and comes back as the bytes written, which is why the
  // buffer is cut to it afterwards.
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A blob in the layout the build writes, from (key, stored data) pairs.
std::vector<std::uint8_t> blob_of(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& records) {
  std::vector<std::uint8_t> blob{'O', 'R', 'V', 'A'};
  put<std::uint32_t>(blob, static_cast<std::uint32_t>(records.size()));
  // Offsets count from the start of the data section, not of the blob: records of 5 and 3 bytes
  // get offsets 0 and 5.
  std::uint64_t offset = 0;
  for (const auto& [key, data] : records) {
    // An index entry is 20 bytes of numbers, namely key length, offset and data length, followed
    // by the key itself without a terminator.
    put<std::uint32_t>(blob, static_cast<std::uint32_t>(key.size()));
    put<std::uint64_t>(blob, offset);
    put<std::uint64_t>(blob, data.size());
    blob.insert(blob.end(), key.begin(), key.end());
    offset += data.size();
  }
  // The data follows the whole index and must keep the order of the records, or the offsets summed
  // above would point at the wrong bytes.
  for (const auto& record : records) blob.insert(blob.end(), record.second.begin(), record.second.end());
  return blob;
}

// Holds no nonce placeholder, so it must be served byte for byte.
const std::string kPage = R"(<!doctype html><script type="module" src="/assets/orvane-x.js"></script>)";
// The same placeholder stands twice, so a test can tell a nonce per place from one per page.
const std::string kNonced =
    R"(<script nonce="__ORVANE_SCRIPT_NONCE__"></script><script nonce="__ORVANE_SCRIPT_NONCE__"></script>)";

// The record for /corrupt.png bypasses brotli(), so its key is in the index but its data does not
// decode.
class AssetProtocol : public ::testing::Test {
 protected:
  AssetProtocol()
      : blob_(blob_of({{"/orvane.html", brotli(kPage)},
                       {"/assets/orvane-x.js", brotli("export {};")},
                       {"/runes/Ber Rune.png", brotli("png")},
                       {"/nonced.html", brotli(kNonced)},
                       {"/corrupt.png", {0x1b, 0xff, 0xff, 0xff, 0x00, 0x12}}})),
        table_(*fw::AssetTable::from_blob(blob_)) {}

  std::optional<fw::AssetResponse> serve(std::string_view path) const {
    return fw::serve_asset(table_, path, orvane::build_settings::kContentSecurityPolicy);
  }

  // Must stay declared before table_, whose initializer reads it; members are initialized in
  // declaration order.
  std::vector<std::uint8_t> blob_;
  fw::AssetTable table_;
};

}  // namespace

TEST_F(AssetProtocol, FindsKeysThroughTheFallbacksAndNothingElse) {
  // Pairs of requested path and key found: .html is added, a closing slash dropped, %20 decoded
  // and a doubled slash collapsed.
  const std::vector<std::pair<std::string, std::string>> found{{"/orvane.html", "/orvane.html"},
                                                               {"/orvane", "/orvane.html"},
                                                               {"/orvane.html/", "/orvane.html"},
                                                               {"/runes/Ber%20Rune.png", "/runes/Ber Rune.png"},
                                                               {"/assets//orvane-x.js", "/assets/orvane-x.js"}};
  for (const auto& [path, key] : found) {
    auto response = serve(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->key, key) << path;
  }
  // There is no index page for a bare slash, case matters, and a record that does not decode is
  // answered like an unknown path.
  for (const char* path : {"/", "", "/index.html", "/missing.png", "/ORVANE.html", "/corrupt.png"}) {
    EXPECT_FALSE(serve(path)) << path;
  }
}

TEST_F(AssetProtocol, ServesTheStoredBytesWithTheirContentType) {
  auto script = serve("/assets/orvane-x.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(std::string(script->body.begin(), script->body.end()), "export {};");
  EXPECT_EQ(script->content_type, "text/javascript");
  // A script response carries no policy; the page tests below expect one on HTML.
  EXPECT_TRUE(script->content_security_policy.empty());
  EXPECT_EQ(fw::content_type_for("/orvane.html"), "text/html");
  EXPECT_EQ(fw::content_type_for("/assets/orvane-x.css"), "text/css");
  // The extension is matched without regard to case, unlike the keys.
  EXPECT_EQ(fw::content_type_for("/a/b.PNG"), "image/png");
  EXPECT_EQ(fw::content_type_for("/logo.svg"), "image/svg+xml");
  EXPECT_EQ(fw::content_type_for("/orvane-items/README"), "application/octet-stream");
  EXPECT_EQ(fw::content_type_for("/x.weird"), "application/octet-stream");
}

TEST_F(AssetProtocol, PrefetchedRecordsAreServedAsTheTableHoldsThemOnceThenDecodedAfresh) {
  // Only .js and .png records are prefetched, so the HTML page requested below must come from the
  // table even though a prefetch is passed.
  fw::AssetPrefetch prefetch(std::make_shared<fw::AssetTable>(table_), {".js", ".png"});
  const auto body_of = [&](std::string_view path) {
    auto response = fw::serve_asset(table_, path, orvane::build_settings::kContentSecurityPolicy, &prefetch);
    return response ? std::optional<std::string>(std::string(response->body.begin(), response->body.end()))
                    : std::nullopt;
  };
  // The doubled slash shows that the prefetch is asked for the key found, not the path requested.
  // This uses the record up, so take finds nothing next and the request after it is decoded from
  // the table.
  EXPECT_EQ(body_of("/assets//orvane-x.js"), "export {};");
  EXPECT_FALSE(prefetch.take("/assets/orvane-x.js"));
  EXPECT_EQ(body_of("/assets/orvane-x.js"), "export {};");
  EXPECT_EQ(body_of("/runes/Ber%20Rune.png"), "png");
  EXPECT_EQ(body_of("/orvane.html"), kPage);
  EXPECT_FALSE(body_of("/corrupt.png"));
  EXPECT_FALSE(body_of("/missing.js"));
}

TEST_F(AssetProtocol, PageDocumentKeepsTheConfiguredPolicy) {
  auto page = serve("/orvane.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_EQ(std::string(page->body.begin(), page->body.end()), kPage);
  // Without placeholders in the page no nonce is added, so the policy is the configured text
  // unchanged.
  EXPECT_EQ(page->content_security_policy,
            "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:");
}

TEST_F(AssetProtocol, EveryRequestGetsFreshNoncesNamedInThePolicy) {
  auto first = serve("/nonced.html");
  auto second = serve("/nonced.html");
  ASSERT_TRUE(first && second);
  const std::string body(first->body.begin(), first->body.end());
  EXPECT_EQ(body.find("__ORVANE_SCRIPT_NONCE__"), std::string::npos);
  std::vector<std::string> nonces;
  for (std::size_t at = body.find("nonce=\""); at != std::string::npos; at = body.find("nonce=\"", at + 1)) {
    // The 7 skips the characters of nonce=" so that the value runs from there to the next quote.
    nonces.push_back(body.substr(at + 7, body.find('"', at + 7) - at - 7));
  }
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  EXPECT_NE(first->content_security_policy, second->content_security_policy);
  // The configured policy has no script-src, so one is added, starting with 'self' and naming the
  // nonces in the order they stand in the page.
  EXPECT_NE(
      first->content_security_policy.find("script-src 'self' 'nonce-" + nonces[0] + "' 'nonce-" + nonces[1] + "'"),
      std::string::npos)
      << first->content_security_policy;
  EXPECT_NE(first->content_security_policy.find("default-src 'self'; connect-src"), std::string::npos);
}

// The second argument holds script nonces and the third style nonces. A directive that already has
// 'self' just gains the nonce; an absent one is appended with 'self' first.
TEST(CompletePolicy, AddsSelfOnlyOnceAndLeavesDirectivesWithoutNoncesAlone) {
  EXPECT_EQ(fw::complete_policy("script-src 'self' x; style-src a", {"1"}, {}),
            "script-src 'self' x 'nonce-1'; style-src a");
  EXPECT_EQ(fw::complete_policy("default-src 'self'", {}, {"9"}), "default-src 'self'; style-src 'self' 'nonce-9'");
}

TEST(PercentDecode, DecodesEscapesAndKeepsBrokenOnes) {
  EXPECT_EQ(fw::percent_decode("/a%20b%2Fc"), "/a b/c");
  // The first escape has no hex digits and the second is cut short by the end of the text; both
  // stay as written.
  EXPECT_EQ(fw::percent_decode("/%zz%4"), "/%zz%4");
}

TEST(AssetTable, RefusesADamagedIndex) {
  auto blob = blob_of({{"/a", brotli("a")}});
  EXPECT_TRUE(fw::AssetTable::from_blob(blob));
  // The index stays whole, but the record's stated length now reaches two bytes past the end of
  // the blob.
  EXPECT_FALSE(fw::AssetTable::from_blob(std::span(blob).first(blob.size() - 2)));
  blob[0] = 'X';
  EXPECT_FALSE(fw::AssetTable::from_blob(blob));
}
