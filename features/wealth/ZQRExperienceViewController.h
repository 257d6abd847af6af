#pragma once

#include <memory>
#include <string>

#include "features/wealth/models/ZQRExperienceModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/ui/Label.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"

namespace qf::wealth {

// The experience-money account: earnings, money held and used, and below
// them the unused coupon (which leads to its project), the order made with
// it, or a note that there is none. Reached by route; a route with
// "refresh" = "true" makes every appearance reload.
class ZQRExperienceViewController : public shell::ZQRMyNavigationBarViewController {
 public:
  static constexpr int64_t kCouponRowTag = 1000001;
  static constexpr const char* kDetailRoute = "qorfinity://Promotion/Experience/Detail";

  std::string className() const override { return "ZQRExperienceViewController"; }
  ~ZQRExperienceViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void getExperienceInfo();
  void refreshUI(const std::shared_ptr<ZQRExperienceModel>& model);
  void addDefaultView();
  void addNonPracticeView(const ZQRExperienceModel& model);
  void addPracticeView(const ZQRExperienceModel& model);
  void useCoupon();

  const std::shared_ptr<ZQRExperienceModel>& experienceModel() const { return experienceModel_; }
  bool hadBackground() const { return hadBackground_; }

  std::shared_ptr<uikit::View> topView;
  std::shared_ptr<uikit::Label> earnLabel;
  std::shared_ptr<uikit::Label> hadLabel;
  std::shared_ptr<uikit::Label> usedLabel;
  std::shared_ptr<uikit::View> contentView;

 private:
  std::shared_ptr<network::ZQRNetworkTask> requestTask_;
  std::shared_ptr<ZQRExperienceModel> experienceModel_;
  bool hadBackground_ = false;
};

}  // namespace qf::wealth
