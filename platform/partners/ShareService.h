#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The social-share service with its WeChat, QQ and Weibo platforms. It does
// not exist on Linux: none is installed until a port or a test installs one.
namespace qf::platform::partners {

// The service's own platform numbers.
enum SharePlatform : int {
  kShareSina = 0,
  kShareWechatSession = 1,
  kShareWechatTimeline = 2,
  kShareQQ = 4,
  kShareQzone = 5,
  kShareUnknown = -2,
};

struct ShareWebPage {
  std::string title;
  std::string description;
  std::any thumbnail;  // the caller's image object
  std::string webpageUrl;
};

class ShareService {
 public:
  // Error text, or none when the share went through.
  using Completion = std::function<void(std::optional<std::string> error)>;

  virtual ~ShareService() = default;
  virtual void setLogEnabled(bool enabled) = 0;
  virtual void setAppKey(const std::string& appKey) = 0;
  virtual void setPlatform(int platform, const std::string& appKey, const std::string& appSecret,
                           const std::string& redirectURL) = 0;
  virtual bool handleOpenURL(const std::string& url) = 0;
  virtual bool isWXAppInstalled() = 0;
  virtual bool isQQAppInstalled() = 0;
  virtual void shareToPlatform(int platform, const ShareWebPage& page, const std::any& presentingController,
                               Completion completion) = 0;

  // The service present in this process, none on Linux.
  static std::shared_ptr<ShareService> installed();
  static void install(std::shared_ptr<ShareService> service);
};

}  // namespace qf::platform::partners
