#pragma once

#include <memory>
#include <string>

#include "shell/pages/ZQRMineScrollVc.h"
#include "shell/startup/ZQRStartUpManager.h"

namespace qf::mine {

class ItemView;

// "关于APP": the app's icon, name and version over three rows: the welcome
// pages again, the store page and the platform's about-us web page.
class ZQRAboutVc : public shell::ZQRMineScrollVc, public shell::ZQRStartUpManagerDelegate {
 public:
  static constexpr int64_t kWelcomeTag = 2;
  static constexpr int64_t kStoreTag = 1;
  static constexpr int64_t kAboutUsTag = 3;
  static constexpr double kReopenSeconds = 0.25;

  std::string className() const override { return "ZQRAboutVc"; }
  void viewDidLoad() override;

  void startUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>& ad) override;
#ifdef QORFINITY_DEVELOPER_TOOLS
  // The developers' environment page; it opens again shortly after each pop.
  void tapAdrs();
#endif

  std::shared_ptr<shell::ZQRStartUpManager> startUpManager;

 private:
  std::shared_ptr<ZQRAboutVc> self() { return std::static_pointer_cast<ZQRAboutVc>(sharedController()); }
  void itemClick(int64_t tag);
};

}  // namespace qf::mine
