/*
 * Checks the loads of a web login against a callback prefix held under a mutex. A load that
 * matches is refused and its request, with http raised to https, goes to the capture function;
 * other loads proceed, as do all loads while the prefix is empty.
 */
#include "accountkit/service/RQASWebSSOHandler.h"

namespace qf::accountkit {
namespace {

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

// The address without its scheme, or "" when it has neither web scheme.
std::string withoutWebScheme(const std::string& url) {
  if (startsWithIgnoringCase(url, "https://")) return url.substr(8);
  if (startsWithIgnoringCase(url, "http://")) return url.substr(7);
  return "";
}

}  // namespace

void RQASWebSSOHandler::setPrefixURL(std::string prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefixURL_ = std::move(prefix);
}

std::string RQASWebSSOHandler::prefixURL() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prefixURL_;
}

std::string RQASWebSSOHandler::upgradedToHttps(const std::string& url) {
  if (startsWithIgnoringCase(url, "http://")) return "https://" + url.substr(7);
  return url;
}

bool RQASWebSSOHandler::shouldStartLoadWithRequest(const platform::HttpRequest& request) {
  // Works on a copy, so the mutex is not held while onCapture_ runs and the callback may set a new
  // prefix.
  std::string prefix = prefixURL();
  if (prefix.empty()) return true;
  bool captured = request.url.compare(0, prefix.size(), prefix) == 0;
  if (!captured) {
    std::string rest = withoutWebScheme(prefix);
    std::string target = withoutWebScheme(request.url);
    captured = !rest.empty() && !target.empty() && target.compare(0, rest.size(), rest) == 0;
  }
  if (!captured) return true;
  platform::HttpRequest replay = request;
  replay.url = upgradedToHttps(request.url);
  if (onCapture_) onCapture_(replay);
  return false;
}

}  // namespace qf::accountkit
