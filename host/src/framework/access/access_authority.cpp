/*
 * Decides whether a command may go on to its handler by finding its name in the denied and allowed
 * tables and matching the caller's labels against each grant's patterns. A matching denial
 * outweighs any allowance, and a checked command with no matching grant is refused. Names without
 * the plugin prefix are checked only when application_command_check is set.
 */
#include "framework/access/access_authority.hpp"

#include "framework/errors/errors.hpp"

namespace orvane::framework {
namespace {

bool matches(const CommandGrant& grant, const CallOrigin& origin) {
  // Only the program's own page is ever granted anything.
  if (!std::holds_alternative<LocalPage>(grant.page) || !std::holds_alternative<LocalPage>(origin.page)) return false;
  // One matching label of either kind is enough; a grant without patterns matches nothing.
  for (const auto& pattern : grant.webview_patterns) {
    if (glob_matches(pattern, origin.webview_label)) return true;
  }
  for (const auto& pattern : grant.window_patterns) {
    if (glob_matches(pattern, origin.window_label)) return true;
  }
  return false;
}

bool any_match(const std::map<std::string, std::vector<CommandGrant>>& table, std::string_view command,
               const CallOrigin& origin) {
  const auto found = table.find(std::string(command));
  if (found == table.end()) return false;
  for (const auto& grant : found->second) {
    if (matches(grant, origin)) return true;
  }
  return false;
}

}  // namespace

// On a mismatch, the latest star takes one more character and matching resumes behind it. With
// "*ab" and "aab", 'b' fails on the second 'a', resume becomes 1, and "ab" then matches.
bool glob_matches(std::string_view pattern, std::string_view label) {
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means the label ended too soon, as with "ab?" and "ab".
  return p == pattern.size();
}

AccessAuthority::AccessAuthority(ManifestTable manifests, GrantTable grants)
    : manifests_(std::move(manifests)), grants_(std::move(grants)) {}

Result<> AccessAuthority::admit(std::string_view command, const CallOrigin& origin) const {
  if (!command.starts_with(kPluginPrefix) && !grants_.application_command_check) return Done{};
  if (any_match(grants_.denied_commands, command, origin) || !any_match(grants_.allowed_commands, command, origin)) {
    return Failure{command_not_allowed(command)};
  }
  return Done{};
}

}  // namespace orvane::framework
