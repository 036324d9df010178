/*
 * Parses first and tests the parsed parts, so the checks see the very URL handed back.
 */
#include "modules/site_page_url.hpp"

#include <string>

#include "build_settings.hpp"

namespace orvane::commands {

std::optional<url::Url> parse_site_page_url(std::string_view text) {
  std::optional<url::Url> url = url::parse_url(text);
  if (!url || url->scheme != url::kHttpsScheme || !url->username.empty() || !url->password.empty() || url->port) {
    return std::nullopt;
  }
  const std::string_view site = build_settings::kSiteDomain;
  const std::string_view host = url->host;
  // The size test keeps the index in range; the dot makes "x.a.b" pass for site "a.b", but not
  // "xa.b".
  const bool on_site =
      host == site || (host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.');
  if (!on_site) return std::nullopt;
  return url;
}

}  // namespace orvane::commands
