// Saves a ledger document into a fresh ledger file with the store's own save, as the program's first
// transaction of the realm would (expected revision 0), for the benchmarks that start the program on
// a ledger of a given size. Not a test: it prints the stored size.
// Usage: orvane_seed_ledger <ledger file> <realm key> <document JSON file>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "command_args.hpp"
#include "framework/bridge/command.hpp"
#include "json/writer.hpp"
#include "modules/commands/store_commands.hpp"
#include "store/credential_fields.hpp"
#include "store/open_store.hpp"

namespace {

// The save command's arguments, in the order the dispatcher takes them.
constexpr std::array<std::string_view, 3> kSaveArguments{"key", "expected", "document"};

}  // namespace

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
  // The arguments text as the page sends it, read as the dispatcher reads a save's.
  orvane::framework::CommandCall call;
  call.name = "orvane_save";
  call.args_json = R"({"key":)" + orvane::json::to_compact(orvane::json::Value(std::string(argv[2]))) +
                   R"(,"expected":0,"document":)" + text + "}";
  orvane::CommandArgs args(call, kSaveArguments, orvane::RewrittenArg{"document", orvane::store::is_credential_key});
  const orvane::json::CompactText* document = args.compact_text("document");
  if (document == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[3], args.error().c_str());
    return 1;
  }
  auto connection = orvane::store::open_store(argv[1]);
  if (!connection) {
    std::fprintf(stderr, "%s\n", connection.failure().text.c_str());
    return 1;
  }
  orvane::store::OrvaneStore store(std::move(connection).value());
  auto saved = orvane::store::orvane_save(store, argv[2], 0, *document);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.failure().text.c_str());
    return 1;
  }
  std::printf("seeded %s: %zu bytes, revision %s\n", argv[1], text.size(), saved.value().c_str());
  return 0;
}
