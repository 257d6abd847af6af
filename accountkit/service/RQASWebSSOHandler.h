#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "accountkit/service/RQASWebScreen.h"

namespace qf::accountkit {

class RQASWebSSOHandlerDelegate {
 public:
  virtual ~RQASWebSSOHandlerDelegate() = default;
  virtual void ssoHandlerDidCaptureRequest(const platform::HttpRequest& request) = 0;
};

// Watches a partner web login for the service's final redirect: a load whose
// address starts with the callback prefix (in either scheme) is refused and
// handed to the delegate, moved to https on the same host because it will
// carry `TK`.
class RQASWebSSOHandler : public RQASWebViewDelegate {
 public:
  explicit RQASWebSSOHandler(std::function<void(const platform::HttpRequest&)> onCapture)
      : onCapture_(std::move(onCapture)) {}

  void setPrefixURL(std::string prefix);
  std::string prefixURL() const;

  bool shouldStartLoadWithRequest(const platform::HttpRequest& request) override;

  // "http://host[:port]/..." becomes "https://host[:port]/...".
  static std::string upgradedToHttps(const std::string& url);

 private:
  mutable std::mutex mutex_;
  std::string prefixURL_;
  std::function<void(const platform::HttpRequest&)> onCapture_;
};

}  // namespace qf::accountkit
