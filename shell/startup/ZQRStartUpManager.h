#pragma once

#include <memory>
#include <string>

#include "features/home/client/ZQRBannerItemModel.h"
#include "shell/startup/ZQRLaunchView.h"
#include "shell/startup/ZQRStartUpADView.h"
#include "shell/startup/ZQRStartUpGuideView.h"

namespace qf::shell {

class ZQRStartUpManagerDelegate {
 public:
  virtual ~ZQRStartUpManagerDelegate() = default;
  // Once per sequence: the ad the user tapped, or none.
  virtual void startUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>& ad) = 0;
};

// Shows the guide on a version's first start, else the launch view and the
// ad an earlier start cached, and refreshes that ad for the next start.
class ZQRStartUpManager : public ZQRStartUpADViewDelegate,
                          public ZQRStartUpGuideViewDelegate,
                          public std::enable_shared_from_this<ZQRStartUpManager> {
 public:
  enum Mode : unsigned { kNormal = 0, kGuideReplay = 1, kFromNotification = 2 };
  static constexpr unsigned long kAdSeconds = 3;
  static constexpr double kFadeSeconds = 1.0;
  static constexpr double kNotificationHold = 1.0;

  static std::shared_ptr<ZQRStartUpManager> make() { return std::make_shared<ZQRStartUpManager>(); }

  void startUp(unsigned mode);
  // Sends the start-page request; answers NO.
  bool checkAndStartRetrieveNetworkADData();
  static void saveADInfo(const std::shared_ptr<home::ZQRBannerItemModel>& ad);
  static std::shared_ptr<home::ZQRBannerItemModel> loadADInfo();
  static std::string guideKey();
  void showADIfExistWithAnimated(bool animated);
  void fireStartUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>& ad);
  void cleanUpWithAnimated(bool animated);
  void clean();

  void guideViewFinished() override;
  void adViewSkipped(bool timeout) override;
  void adViewClicked() override;

  std::weak_ptr<ZQRStartUpManagerDelegate> delegate;
  const std::shared_ptr<ZQRLaunchView>& launchView() const { return launchView_; }
  const std::shared_ptr<ZQRStartUpGuideView>& guideView() const { return guideView_; }
  const std::shared_ptr<ZQRStartUpADView>& adView() const { return adView_; }
  const std::shared_ptr<uikit::View>& endView() const { return endView_; }

 private:
  std::shared_ptr<ZQRLaunchView> launchView_;
  std::shared_ptr<ZQRStartUpGuideView> guideView_;
  std::shared_ptr<ZQRStartUpADView> adView_;
  std::shared_ptr<uikit::View> endView_;
};

}  // namespace qf::shell
