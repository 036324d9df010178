/*
 * Answers a request path with an asset from the table and gives HTML documents their nonces and
 * policy. serve_asset decodes and trims the path, tries four keys in order and takes the first
 * that has bytes, preferring those decoded ahead. In HTML the placeholders are replaced before the
 * policy is completed, because the policy must list the very nonces that the document carries.
 */
#include "framework/assets/asset_protocol.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace orvane::framework {
namespace {

constexpr std::string_view kHtmlSuffix = ".html";
constexpr std::string_view kIndexDocument = "index.html";
constexpr std::string_view kDefaultContentType = "application/octet-stream";

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kContentTypes{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".txt", "text/plain"},
    {".md", "text/markdown"},
    {".woff2", "font/woff2"},
}};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "/" followed by the path's components joined with "/"; empty and "." components drop out.
std::string key_for(std::string_view path) {
  // "a//./b" becomes "/a/b", and both "" and "." become "/". A ".." component is kept as it
  // stands.
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto component = path.substr(start, end - start);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string fresh_nonce() {
  std::uint64_t number = 0;
  // A short read counts as a failure too, so a nonce is made from eight random bytes or not at
  // all.
  if (getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number)) {
    throw std::runtime_error("no random source for a nonce");
  }
  return std::to_string(number);
}

// Replaces every placeholder in text with a fresh nonce, collecting the nonces.
std::vector<std::string> replace_nonces(std::string& text, std::string_view placeholder) {
  std::vector<std::string> nonces;
  // Each occurrence gets a nonce of its own, and the search resumes behind the inserted digits.
  // Text without the placeholder yields an empty list, which leaves the policy's directive
  // unchanged.
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    nonces.push_back(fresh_nonce());
    text.replace(at, placeholder.size(), nonces.back());
    at += nonces.back().size();
  }
  return nonces;
}

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// Splits at ";" and then at spaces; the first word is the name. "img-src a b;" gives one directive
// with the sources "a" and "b", as the empty part after the ";" has no name and is dropped.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    Directive directive;
    const auto part = policy.substr(start, end - start);
    std::size_t at = 0;
    while (at < part.size()) {
      while (at < part.size() && part[at] == ' ') ++at;
      std::size_t word_end = part.find(' ', at);
      if (word_end == std::string_view::npos) word_end = part.size();
      if (word_end > at) {
        std::string word(part.substr(at, word_end - at));
        if (directive.name.empty()) {
          directive.name = std::move(word);
        } else {
          directive.sources.push_back(std::move(word));
        }
      }
      at = word_end;
    }
    if (!directive.name.empty()) directives.push_back(std::move(directive));
    start = end + 1;
  }
  return directives;
}

// A directive that is missing is created. In a browser it then takes the place of default-src for
// its kind, so 'self' is added to keep the page's own files allowed. The nonce 7 without a
// script-src gives "script-src 'self' 'nonce-7'".
void add_nonces(std::vector<Directive>& directives, std::string_view name, const std::vector<std::string>& nonces) {
  if (nonces.empty()) return;
  auto found = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  if (found == directives.end()) {
    directives.push_back({std::string(name), {}});
    // push_back may move the elements, so the iterator is taken anew.
    found = directives.end() - 1;
  }
  auto& sources = found->sources;
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.emplace_back("'self'");
  for (const auto& nonce : nonces) sources.push_back("'nonce-" + nonce + "'");
}

}  // namespace

// Decodes once: "%20" becomes a space and "%252F" becomes "%2F". An incomplete or non-hexadecimal
// escape, such as "%4" or "%zz", passes through unchanged.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string content_type_for(std::string_view key) {
  const auto slash = key.rfind('/');
  // Only the last component is searched for a dot, so "/v1.2/readme" gets the default type. The
  // extension is lowered first, so "/A.PNG" is image/png.
  const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(kDefaultContentType);
  std::string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [suffix, type] : kContentTypes) {
    if (suffix == extension) return std::string(type);
  }
  return std::string(kDefaultContentType);
}

std::string complete_policy(std::string_view configured_policy, const std::vector<std::string>& script_nonces,
                            const std::vector<std::string>& style_nonces) {
  // The policy is rebuilt from its parsed form, which also evens out the spacing. An empty policy
  // without nonces stays empty.
  auto directives = parse_policy(configured_policy);
  add_nonces(directives, "script-src", script_nonces);
  add_nonces(directives, "style-src", style_nonces);
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto& source : directive.sources) policy += " " + source;
  }
  return policy;
}

std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         std::string_view configured_policy, AssetPrefetch* prefetched) {
  std::string path = percent_decode(request_path);
  // Trimming follows decoding, so an encoded slash at the end counts as well. "/" becomes empty
  // here and leads to the index document.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) {
    path = kIndexDocument;
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and finally "/index.html", so an
  // unknown path is answered with the index document when the table has one.
  const std::array<std::string, 4> candidates{key_for(path), key_for(path + std::string(kHtmlSuffix)),
                                              key_for(path + "/" + std::string(kIndexDocument)),
                                              key_for(kIndexDocument)};
  for (const auto& key : candidates) {
    // take gives its bytes out once; a repeated request finds nothing there and reads the table.
    auto bytes = prefetched ? prefetched->take(key) : std::nullopt;
    if (!bytes) bytes = table.get(key);
    if (!bytes) continue;
    AssetResponse response;
    response.key = key;
    response.content_type = content_type_for(key);
    if (key.ends_with(kHtmlSuffix)) {
      // The work is done on a copy as text, because a nonce may differ in length from its
      // placeholder.
      std::string text(bytes->begin(), bytes->end());
      const auto script_nonces = replace_nonces(text, kScriptNoncePlaceholder);
      const auto style_nonces = replace_nonces(text, kStyleNoncePlaceholder);
      response.content_security_policy = complete_policy(configured_policy, script_nonces, style_nonces);
      response.body.assign(text.begin(), text.end());
    } else {
      response.body = std::move(*bytes);
    }
    return response;
  }
  return std::nullopt;
}

}  // namespace orvane::framework
