/*
 * Checks that large successful answers are packed as raw deflate in base64, and that others pass
 * through unchanged. Compressed bytes are unpacked again with libdeflate and compared with the
 * source, so the tests do not depend on the exact compressed form. The final test compares
 * pack_answer with the two steps done by hand.
 */
#include "framework/bridge/answer_packing.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>
#include <vector>

#include "unique_handle.hpp"

namespace fw = orvane::framework;

namespace {

// What the page's decompression stream makes of the packed bytes.
std::string inflate_raw(const std::string& packed, std::size_t size) {
  orvane::UniqueHandle<libdeflate_decompressor, libdeflate_free_decompressor> decompressor(
      libdeflate_alloc_decompressor());
  // The caller passes the original length, so the buffer has exactly that room: longer output
  // fails the decompression, and shorter output shows up in written.
  std::string text(size, '\0');
  std::size_t written = 0;
  const auto result =
      libdeflate_deflate_decompress(decompressor.get(), packed.data(), packed.size(), text.data(), size, &written);
  EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
  text.resize(written);
  return text;
}

// Repeats one record shape with changing numbers and multi-byte names, giving text that is large
// yet compresses well.
std::string ledger_like(std::size_t records) {
  std::string text = R"({"revision":7,"document":{"items":[)";
  for (std::size_t i = 0; i < records; ++i) {
    text += (i ? "," : "") + std::string(R"({"id":"item-)") + std::to_string(i) +
            R"(","name":"Æther Ring · Ткань · 烈焰","quality":"unique","fetchedAt":)" + std::to_string(1700000000 + i) +
            "}";
  }
  return text + "]}}";
}

}  // namespace

TEST(AnswerPacking, InflatesToTheSameBytesAndShrinksALedger) {
  const std::vector<std::string> texts{"", "null", "\"\xF0\x9F\x92\x8E\"", ledger_like(20000)};
  for (const auto& text : texts) {
    const auto packed = fw::deflate_raw(text);
    ASSERT_TRUE(packed) << text.size();
    EXPECT_EQ(inflate_raw(*packed, text.size()), text);
  }
  EXPECT_LT(fw::deflate_raw(texts.back())->size() * 10, texts.back().size());
}

TEST(AnswerPacking, WritesBytesInBase64WithPadding) {
  // Covers each remainder of the length by three. The last case needs its explicit length for the
  // leading NUL, and its slash tells the standard alphabet from the URL-safe one.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\x00\xFB\xFF", 3), "APv/"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(fw::base64(bytes), text) << text;
}

TEST(AnswerPacking, PacksOnlyASuccessfulAnswerOfAtLeastTheLeastPackedSize) {
  const std::string large = ledger_like(20000);
  ASSERT_GE(large.size(), fw::kPackedAnswerMinBytes);
  const auto packed = fw::pack_answer({true, large});
  EXPECT_TRUE(packed.ok);
  EXPECT_TRUE(packed.packed);
  EXPECT_EQ(packed.text, fw::base64(*fw::deflate_raw(large)));
  const std::string shorter(fw::kPackedAnswerMinBytes - 1, 'x');
  // Each case fails one condition alone: a successful answer one byte too short, and a failed one
  // that is long enough.
  for (const auto& [ok, text] : {std::pair{true, shorter}, std::pair{false, large}}) {
    const auto kept = fw::pack_answer({ok, text});
    EXPECT_EQ(kept.ok, ok);
    EXPECT_FALSE(kept.packed);
    EXPECT_EQ(kept.text, text);
  }
}
