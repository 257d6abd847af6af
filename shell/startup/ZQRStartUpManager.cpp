#include "shell/startup/ZQRStartUpManager.h"

#include "network/Functions.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/services/ZQRHotfixPatchManager.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRStartUpNetworkClient.h"

namespace qf::shell {
namespace {

constexpr const char* kAdKeys[] = {"startup_adpic",   "startup_adnativeurl", "startup_adhttpurl",
                                   "startup_adtitle", "startup_adsubtitle",  "startup_adrequire"};

// The last ad picture address whose picture came and was refused (not a
// picture, or past the decoder's bounds): it is not fetched again while the
// server names it, as it would be refused again at every start.
constexpr const char* kRefusedPicKey = "startup_adrefusedpic";

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

bool wasRefused(const std::string& pic) { return defaults().stringForKey(kRefusedPicKey).value_or("") == pic; }

void rememberRefused(const std::string& pic) { defaults().setString(kRefusedPicKey, pic); }

void addToAppWindow(const std::shared_ptr<uikit::View>& view) {
  if (auto window = network::Functions::appWindow()) window->addSubview(view);
}

}  // namespace

std::string ZQRStartUpManager::guideKey() { return "guide_" + network::Functions::appShortVersion(); }

void ZQRStartUpManager::startUp(unsigned mode) {
  const std::string key = guideKey();
  const uikit::Rect screen = uikit::Screen::bounds();
  if (mode != kGuideReplay && defaults().stringForKey(key)) {
    adView_ = ZQRStartUpADView::make(screen);
    adView_->delegate = weak_from_this();
    launchView_ = ZQRLaunchView::make(screen);
    addToAppWindow(adView_);
    addToAppWindow(launchView_);
    if (mode == kFromNotification) {
      adView_->removeFromSuperview();
      endView_ = launchView_;
      std::weak_ptr<ZQRStartUpManager> weak = weak_from_this();
      platform::RunLoop::main().postAfter(kNotificationHold, [weak] {
        if (auto self = weak.lock()) self->fireStartUpEndWithUserChoose(nullptr);
      });
      return;
    }
    checkAndStartRetrieveNetworkADData();
    showADIfExistWithAnimated(false);
    return;
  }
  ZQRStatistic::zqr_exposeName("WelcomPageShow");
  guideView_ = ZQRStartUpGuideView::make(screen);
  guideView_->delegate = weak_from_this();
  endView_ = guideView_;
  addToAppWindow(guideView_);
  if (mode != kGuideReplay) {
    defaults().setString(key, "1");
    network::ZQRCacheDataManager::clearAll();
    ZQRHotfixPatchManager::clearJSData();
  }
}

bool ZQRStartUpManager::checkAndStartRetrieveNetworkADData() {
  ZQRStartUpNetworkClient::fetchStartPage([](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    if (!success) return;  // the cached ad stays for the next start
    auto ad = std::dynamic_pointer_cast<home::ZQRBannerItemModel>(object);
    if (!ad || ad->pic.empty()) {
      saveADInfo(nullptr);
      return;
    }
    // The picture of the ad kept was read when it came: it is not fetched
    // and decoded again at every start.
    auto kept = loadADInfo();
    if (kept && kept->pic == ad->pic) {
      saveADInfo(ad);
      return;
    }
    if (wasRefused(ad->pic)) return;  // the old ad stays
    // The picture must be in the image cache before a start shows the ad;
    // a failed download keeps the old ad, and only a refused picture is
    // remembered: one that could not be had is tried again next start.
    auto probe = std::make_shared<uikit::ImageView>();
    uikit::ImageLoader::shared().loadImageTellingFailure(
        probe, ad->pic, nullptr,
        [ad, probe](std::shared_ptr<uikit::Image> image, uikit::ImageLoader::Failure failure) {
          if (image) saveADInfo(ad);
          if (failure == uikit::ImageLoader::Failure::kRefused) rememberRefused(ad->pic);
        });
  });
  return false;
}

void ZQRStartUpManager::saveADInfo(const std::shared_ptr<home::ZQRBannerItemModel>& ad) {
  if (!ad) {
    for (const char* key : kAdKeys) defaults().removeObjectForKey(key);
    return;
  }
  const std::string* values[] = {&ad->pic, &ad->nativeUrl, &ad->httpUrl, &ad->title, &ad->subtitle, &ad->require};
  for (size_t i = 0; i < std::size(kAdKeys); ++i) defaults().setString(kAdKeys[i], *values[i]);
}

std::shared_ptr<home::ZQRBannerItemModel> ZQRStartUpManager::loadADInfo() {
  std::string values[std::size(kAdKeys)];
  for (size_t i = 0; i < std::size(kAdKeys); ++i) values[i] = defaults().stringForKey(kAdKeys[i]).value_or("");
  if (values[0].empty()) return nullptr;
  return home::ZQRBannerItemModel::modelWithPic(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void ZQRStartUpManager::showADIfExistWithAnimated(bool animated) {
  auto ad = loadADInfo();
  if (!ad) {
    if (adView_) adView_->removeFromSuperview();
    endView_ = launchView_;
    fireStartUpEndWithUserChoose(nullptr);
    return;
  }
  // A kept picture that no longer shows is forgotten; one refused (damaged,
  // or past the decoder's bounds) is remembered too, so no later start pays
  // for it again when the server still names it.
  const std::string pic = ad->pic;
  adView_->configWithModel(ad, kAdSeconds, [pic](uikit::ImageLoader::Failure failure) {
    if (failure == uikit::ImageLoader::Failure::kNone) return;
    if (failure == uikit::ImageLoader::Failure::kRefused) rememberRefused(pic);
    auto kept = loadADInfo();
    if (kept && kept->pic == pic) saveADInfo(nullptr);
  });
  if (!animated) {
    if (launchView_) launchView_->removeFromSuperview();
    endView_ = adView_;
    adView_->startCountDown();
    return;
  }
  std::weak_ptr<ZQRStartUpManager> weak = weak_from_this();
  auto launch = launchView_;
  uikit::ViewAnimation::animate(
      kFadeSeconds, [launch] { if (launch) launch->alpha = 0; },
      [weak, launch](bool) {
        if (launch) launch->removeFromSuperview();
        auto self = weak.lock();
        if (!self || !self->adView_) return;
        self->endView_ = self->adView_;
        self->adView_->startCountDown();
      });
}

void ZQRStartUpManager::fireStartUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>& ad) {
  if (auto d = delegate.lock()) d->startUpEndWithUserChoose(ad);
}

void ZQRStartUpManager::cleanUpWithAnimated(bool animated) {
  if (!animated || !endView_) {
    clean();
    return;
  }
  // The views stay alive until the fade ends even when the owner lets go.
  auto self = shared_from_this();
  auto fading = endView_;
  uikit::ViewAnimation::animate(kFadeSeconds, [fading] { fading->alpha = 0; }, [self](bool) { self->clean(); });
}

void ZQRStartUpManager::clean() {
  for (const std::shared_ptr<uikit::View>& view :
       {std::shared_ptr<uikit::View>(launchView_), std::shared_ptr<uikit::View>(guideView_),
        std::shared_ptr<uikit::View>(adView_)}) {
    if (view) view->removeFromSuperview();
  }
  launchView_.reset();
  guideView_.reset();
  adView_.reset();
  endView_.reset();
}

void ZQRStartUpManager::guideViewFinished() { fireStartUpEndWithUserChoose(nullptr); }
void ZQRStartUpManager::adViewSkipped(bool) { fireStartUpEndWithUserChoose(nullptr); }
void ZQRStartUpManager::adViewClicked() { fireStartUpEndWithUserChoose(adView_ ? adView_->model() : nullptr); }

}  // namespace qf::shell
