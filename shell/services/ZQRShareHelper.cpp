/*
 * Reaches the share service through ShareService::installed(), asked for anew in each call that
 * needs it. With no service, set-up does nothing, the queries answer false and a share fails
 * through its callback.
 */
#include "shell/services/ZQRShareHelper.h"

#include "platform/partners/ShareService.h"
#include "platform/settings/AppSettings.h"

namespace qf::shell {

using platform::partners::ShareService;

void ZQRShareHelper::config() {
  auto service = ShareService::installed();
  if (!service) return;
  const auto& settings = platform::AppSettings::shared();
  const auto& share = settings.share;
  service->setLogEnabled(true);
  service->setAppKey(settings.pushAppKey);
  if (!share.wechatAppId.empty()) {
    service->setPlatform(platform::partners::kShareWechatSession, share.wechatAppId, settings.secrets.wechatAppSecret,
                         share.redirectUrl);
  }
  if (!share.qqAppId.empty()) {
    // QQ is registered with an id and the shared redirect address only; Weibo has a redirect
    // address of its own.
    service->setPlatform(platform::partners::kShareQQ, share.qqAppId, "", share.redirectUrl);
  }
  if (!share.weiboAppKey.empty()) {
    service->setPlatform(platform::partners::kShareSina, share.weiboAppKey, settings.secrets.weiboAppSecret,
                         share.weiboRedirectUrl);
  }
}

bool ZQRShareHelper::handleOpenURL(const std::string& url) {
  auto service = ShareService::installed();
  return service && service->handleOpenURL(url);
}

bool ZQRShareHelper::isWXAppInstalled() {
  auto service = ShareService::installed();
  return service && service->isWXAppInstalled();
}

bool ZQRShareHelper::isQQAppInstalled() {
  auto service = ShareService::installed();
  return service && service->isQQAppInstalled();
}

// The case numbers are the tags of the drawer's buttons, so both must change together.
int ZQRShareHelper::platformForType(int64_t type) {
  using namespace platform::partners;
  switch (type) {
    case 1: return kShareWechatSession;
    case 2: return kShareQQ;
    case 3: return kShareSina;
    case 4: return kShareQzone;
    case 5: return kShareWechatTimeline;
    default: return kShareUnknown;
  }
}

void ZQRShareHelper::postSNSWithTypes(int64_t type, const std::string& title,
                                      const std::shared_ptr<uikit::Image>& image, const std::string& url,
                                      const std::string& describe, const std::any& presentedController,
                                      Completion complete) {
  int target = platformForType(type);
  auto service = ShareService::installed();
  // Checked before complete is moved into the service callback, so that a share that cannot start
  // still reports false, at once.
  if (target == platform::partners::kShareUnknown || !service) {
    if (complete) complete(false);
    return;
  }
  // Filled by position: describe comes second here, though it follows url in the parameter list.
  platform::partners::ShareWebPage page{title, describe, image, url};
  service->shareToPlatform(target, page, presentedController,
                           [complete = std::move(complete)](std::optional<std::string> error) {
                             // No error text means success; an error, even an empty one, counts as
                             // failure.
                             if (complete) complete(!error.has_value());
                           });
}

}  // namespace qf::shell
