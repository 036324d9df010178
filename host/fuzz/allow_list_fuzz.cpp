// Runs the allow-list on arbitrary request records. Each input picks a route-shaped URL and a body
// shape first, so that mutations reach the query and body rules and not only the URL parser.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>

#include "build_settings.hpp"
#include "modules/orvane_http/validate_manual_request.hpp"

namespace {

using orvane::http::HttpRequest;
using orvane::http::Url;

const std::string kApi = std::string("https://") + orvane::build_settings::kApiHost;
const std::string kCompanion = std::string("https://") + orvane::build_settings::kCompanionHost;

const std::array<std::string, 9> kUrlPrefixes = {
    "",
    kApi + "/market/listing?type=item&%24limit=50&%24skip=0&accepted_offer_id=&%24sort%5Bbumped_at%5D=-1"
           "&is_hardcore=false&is_ladder=true&updated_at%5B%24gte%5D=2026-10-23T00%3A00%3A00.000Z"
           "&item.quality.name=Rare&item.base_code=rin&item.modifiers%5B%24all%5D%5B0%5D%5B%24elemMatch%5D",
    kApi + "/market/listing?type=item&$limit=50&$skip=0&accepted_offer_id=&$sort[bumped_at]=-1&is_hardcore=true"
           "&is_ladder=false&item.quality.name=Unique&item.name[$options]=i&item.name[$regex]=^",
    kApi + "/market/listing?type=item&$limit=10&$skip=0&$sort[bumped_at]=-1&user_id=u1&is_hardcore=false"
           "&is_ladder=true&accepted_offer_id=&item.hash[$in][",
    kApi + "/market/listing",
    kApi + "/game/stash/",
    kCompanion + "/api/auth/oauth/",
    "https://",
    kApi + "/market/listing/",
};

const std::array<std::string, 3> kBodyPrefixes = {
    "",
    R"({"scopes":["openid","profile","account:read","stash:read","listing:read","listing:create",)",
    R"({"user_id":"u1","type":"item","is_hardcore":false,"is_ladder":true,"hr_price":1.5,"price":"1.5 HR",)"
    R"("bumped_at":"2026-12-15T19:48:01.123Z","item":{"hash":"h","name":"n","account_id":"a","base_code":"rin",)"
    R"("quality":{"name":"Rare"},"location":{"storage":"shared stash","stash_page":1},)"
    R"("position":{"column":0,"row":0},"modifiers":[)",
};

const std::array<const char*, 5> kMethods = {"GET", "POST", "DELETE", "get", "PUT"};

std::optional<std::string> optional_text(FuzzedDataProvider& input, const std::string& prefix) {
  if (!input.ConsumeBool()) return std::nullopt;
  return prefix + input.ConsumeRandomLengthString(300000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  HttpRequest request;
  request.id = input.ConsumeBool() ? "req-1" : input.ConsumeRandomLengthString(200);
  request.method = input.ConsumeBool() ? kMethods[input.ConsumeIntegralInRange<std::size_t>(0, kMethods.size() - 1)]
                                       : input.ConsumeRandomLengthString(10);
  request.url = input.PickValueInArray(kUrlPrefixes) + input.ConsumeRandomLengthString(9000);
  request.bearer = optional_text(input, "");
  request.body = optional_text(input, input.PickValueInArray(kBodyPrefixes));

  const auto result = orvane::http::validate_manual_request(request);
  if (const auto* url = std::get_if<Url>(&result)) {
    // An admitted URL goes to one of the two hosts and reads back as itself.
    if (url->host != orvane::build_settings::kApiHost && url->host != orvane::build_settings::kCompanionHost) {
      std::abort();
    }
    const auto again = orvane::http::parse_url(url->href());
    if (!again || again->href() != url->href()) std::abort();
  } else {
    const auto& text = std::get<std::string>(result);
    if (text != orvane::http::kUnsupportedManualRequest && text != orvane::http::kInvalidMarketQuery) std::abort();
  }
  return 0;
}
