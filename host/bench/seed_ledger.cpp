// Saves a ledger document into a fresh ledger file with the store's own save, as the program's first
// transaction of the realm would (expected revision 0), for the benchmarks that start the program on
// a ledger of a given size. Not a test: it prints the stored size.
// Usage: orvane_seed_ledger <ledger file> <realm key> <document JSON file>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "json/reader.hpp"
#include "modules/commands/store_commands.hpp"
#include "store/open_store.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <ledger file> <realm key> <document JSON file>\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[3], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto parsed = orvane::json::parse(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[3], parsed.error.c_str());
    return 1;
  }
  auto connection = orvane::store::open_store(argv[1]);
  if (!connection) {
    std::fprintf(stderr, "%s\n", connection.failure().text.c_str());
    return 1;
  }
  orvane::store::OrvaneStore store(std::move(connection).value());
  auto saved = orvane::store::orvane_save(store, argv[2], 0, parsed.value, text.size());
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.failure().text.c_str());
    return 1;
  }
  std::printf("seeded %s: %zu bytes, revision %s\n", argv[1], text.size(), saved.value().c_str());
  return 0;
}
