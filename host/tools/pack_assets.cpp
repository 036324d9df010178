// Build step: packs the page build into the Brotli asset blob the program embeds, and extracts
// the default window icon's pixels from the packaging icon.
//   pack_assets blob OUT DIR[=PREFIX]...   every file below DIR under the key PREFIX + "/" + path
//   pack_assets icon OUT ICO               the 16x16 image as top-to-bottom RGBA
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The array also holds a terminating null; pack_blob copies just the first four bytes.
constexpr char kMagic[] = "ORVA";
// Quality 7 packs nearly as small as the highest qualities in a fraction of their time
// (pack_assets_benchmark.sh).
constexpr int kBrotliQuality = 7;
constexpr int kIconSize = 16;

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Writes the value low byte first whatever the machine's byte order, and T alone sets the field's
// width: 258 as a std::uint32_t becomes the bytes 2, 1, 0, 0.
template <typename T>
void put(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An empty result means failure. It can't be mistaken for an empty file, since Brotli turns even
// empty input into at least one byte.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(input.size()) + 1);
  std::size_t size = out.size();
  // size goes in as the room in out and comes back as the bytes written, which the resize below
  // then keeps.
  if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(), input.data(),
                             &size, out.data())) {
    return {};
  }
  out.resize(size);
  return out;
}

struct Record {
  std::string key;
  fs::path file;
  std::vector<std::uint8_t> data;
};

int pack_blob(const std::string& out_path, int count, char** roots) {
  std::vector<Record> records;
  for (int i = 0; i < count; ++i) {
    std::string root = roots[i];
    std::string prefix;
    // "dist=app" gives the root "dist" and keys such as "app/index.html"; without "=" the prefix
    // stays empty and the key is "/index.html".
    if (auto eq = root.find('='); eq != std::string::npos) {
      prefix = root.substr(eq + 1);
      root.resize(eq);
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      records.push_back({prefix + "/" + fs::relative(entry.path(), root).generic_string(), entry.path(), {}});
    }
  }
  // Directory iteration has no fixed order, so sorting keeps the blob's order stable. It must come
  // before the workers start, as they address records by index.
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
  // Files compress independently; spread them over the cores.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  std::atomic<bool> failed{false};
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // With 4 threads, worker 1 takes records 1, 5, 9 and so on. No two workers share a record
      // and the vector doesn't grow meanwhile, so no lock is needed.
      for (std::size_t i = t; i < records.size(); i += threads) {
        records[i].data = compress(read_file(records[i].file));
        if (records[i].data.empty()) failed = true;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  if (failed) {
    std::fprintf(stderr, "pack_assets: compression failed\n");
    return 1;
  }
  // Layout: magic, record count, then for each record its key length, data offset, data size and
  // key bytes, and after the whole index the compressed data.
  std::vector<std::uint8_t> blob(kMagic, kMagic + 4);
  put<std::uint32_t>(blob, static_cast<std::uint32_t>(records.size()));
  std::uint64_t offset = 0;
  for (const auto& record : records) {
    put<std::uint32_t>(blob, static_cast<std::uint32_t>(record.key.size()));
    // Offsets count from the start of the data area, not of the blob: records of 10 and 5 bytes
    // get 0 and 10.
    put<std::uint64_t>(blob, offset);
    put<std::uint64_t>(blob, record.data.size());
    blob.insert(blob.end(), record.key.begin(), record.key.end());
    offset += record.data.size();
  }
  for (const auto& record : records) blob.insert(blob.end(), record.data.begin(), record.data.end());
  return write_file(out_path, blob) ? 0 : 1;
}

// Reads a little-endian number of up to 4 bytes; at() throws if the file ends too early.
std::uint32_t le(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
  return value;
}

int extract_icon(const std::string& out_path, const std::string& ico_path) {
  const auto ico = read_file(ico_path);
  const auto images = ico.size() >= 6 ? le(ico, 4, 2) : 0;
  for (std::uint32_t i = 0; i < images; ++i) {
    const std::size_t entry = 6 + 16 * i;
    // The width has one byte in an ICO entry, so 256 is stored as 0.
    const int width = ico.at(entry) == 0 ? 256 : ico.at(entry);
    const std::uint32_t offset = le(ico, entry + 12, 4);
    if (width != kIconSize || le(ico, offset + 14, 2) != 32) continue;
    const std::uint32_t header = le(ico, offset, 4);
    std::vector<std::uint8_t> rgba;
    // Rows are stored bottom to top as BGRA.
    for (int row = kIconSize - 1; row >= 0; --row) {
      for (int column = 0; column < kIconSize; ++column) {
        // The header's first field is its own size, and the pixels follow it directly. With a
        // 40-byte header, the first pixel read (row 15, column 0) is at offset + 40 + 960.
        const std::size_t at = offset + header + (static_cast<std::size_t>(row) * kIconSize + column) * 4;
        rgba.insert(rgba.end(), {ico.at(at + 2), ico.at(at + 1), ico.at(at), ico.at(at + 3)});
      }
    }
    return write_file(out_path, rgba) ? 0 : 1;
  }
  std::fprintf(stderr, "pack_assets: %s holds no 16x16 32-bit image\n", ico_path.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Requiring argc > 2 guarantees argv[2] and keeps argc - 3 from going negative below.
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "blob") return pack_blob(argv[2], argc - 3, argv + 3);
  if (mode == "icon" && argc == 4) return extract_icon(argv[2], argv[3]);
  std::fprintf(stderr, "usage: pack_assets blob OUT DIR[=PREFIX]... | pack_assets icon OUT ICO\n");
  return 2;
}
