#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace qf::uikit {
class Image;
}

namespace qf::shell {

// The app's only contact with the social-share service: set-up at start,
// the URLs another app opens the client with, and web-page shares to the
// five targets (1 WeChat chat, 2 QQ, 3 Weibo, 4 QQ zone, 5 WeChat moments).
class ZQRShareHelper {
 public:
  using Completion = std::function<void(bool success)>;

  // Registers the platforms from the settings; one with an empty id is left out.
  static void config();
  static bool handleOpenURL(const std::string& url);
  static bool isWXAppInstalled();
  static bool isQQAppInstalled();
  // The service's platform number of a share type; -2 for any other type.
  static int platformForType(int64_t type);
  static void postSNSWithTypes(int64_t type, const std::string& title, const std::shared_ptr<uikit::Image>& image,
                               const std::string& url, const std::string& describe,
                               const std::any& presentedController, Completion complete);
};

}  // namespace qf::shell
