/*
 * Checks an address on the caller's thread and answers a refusal there; an accepted one goes to a
 * blocking job that opens it and replies. The job holds its own copies of the opener and the
 * texts, so it needs nothing of the caller's once queued.
 */
#include "modules/commands/orvane_commands.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "modules/site_page_url.hpp"

namespace orvane::commands {
namespace {

constexpr std::string_view kHttpsPrefix = "https://";
constexpr std::string_view kHttpPrefix = "http://";

// Replies at most once; a job that is dropped or fails before replying answers that it could not open.
class ReplyOnce {
 public:
  explicit ReplyOnce(OpenAuthReply reply) : reply_(std::move(reply)) {}
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;
  // Still holding the reply here means that nobody answered, for example because the job threw or
  // was dropped.
  ~ReplyOnce() {
    if (reply_) reply_(Failure{kCouldNotOpenSignInPage});
  }
  // Emptied before the call, so the destructor stays silent even if the reply throws.
  void operator()(Result<> answer) { std::exchange(reply_, nullptr)(std::move(answer)); }

 private:
  OpenAuthReply reply_;
};

}  // namespace

Result<> open_sign_in_page(const framework::UrlOpener* opener, std::string_view text, const url::Url& checked) {
  if (!text.starts_with(kHttpsPrefix) && !text.starts_with(kHttpPrefix)) return Failure{kInvalidUrlScheme};
  if (!opener) throw std::logic_error("no URL opener is registered");
  if (auto opened = (*opener)(checked.href()); !opened) return Failure{kFailedToOpenUrl + opened.error()};
  return Done{};
}

void orvane_open_auth(const framework::UrlOpener* opener, std::string url, framework::AsyncRuntime& runtime,
                      OpenAuthReply reply) {
  std::optional<url::Url> checked = parse_site_page_url(url);
  if (!checked) return reply(Failure{kOnlySignInPages});
  // ReplyOnce can be neither copied nor moved, so the job shares it; releasing the last pointer
  // triggers the fallback answer.
  auto once = std::make_shared<ReplyOnce>(std::move(reply));
  std::optional<framework::UrlOpener> own_opener;
  if (opener) own_opener = *opener;
  runtime.spawn_blocking([once, own_opener, url = std::move(url), checked = std::move(*checked)] {
    (*once)(open_sign_in_page(own_opener ? &*own_opener : nullptr, url, checked));
  });
}

}  // namespace orvane::commands
