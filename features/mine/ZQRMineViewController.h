#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/CardItem.h"
#include "features/mine/MineItem.h"
#include "features/mine/MineTopView.h"
#include "features/mine/ZQRMineModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::platform {
class ObserverToken;
}
namespace qf::ui {
class ZQRPlRefreshNormalHeader;
}

namespace qf::mine {

// The Mine tab: the assets header, one row per sub-account the server lists
// and the entry grid, under a fixed avatar and name whose bar fades in as the
// content scrolls up. Every appearance and pull-down asks for fresh figures.
class ZQRMineViewController : public shell::ZQRMineScrollVc {
 public:
  static constexpr const char* kClassName = "ZQRMineViewController";
  static constexpr const char* kPushMyFinancialNotification = "NoticeFicationPushMyFinancial";
  static constexpr double kHeaderHeight = 159;
  static constexpr int64_t kRowTagBase = 100;
  static constexpr int64_t kCardTagBase = 200;
  // The grid's blank cell.
  static constexpr int64_t kNoAction = -1;

  ~ZQRMineViewController() override;
  std::string className() const override { return kClassName; }
  double scrollOff() const override { return -2; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void request();
  void setModel(std::shared_ptr<ZQRMineModel> mineModel);
  void configItems();
  void configCardItems();
  void loadNumbers();
  void cardItemClick(int64_t action);
  void userReload(const std::shared_ptr<session::ZQRUserInfoModel>& userModel) override;
  void logout();
  void gotoMineSafe();
  void pushPushMyFinancial();
  void scrollViewDidScroll(uikit::ScrollView& scrollView) override;
  bool noCustomUrlBool() const;
  std::shared_ptr<uikit::View> visionViewWithOff(double y, double height) const;

  std::shared_ptr<ZQRMineModel> model;
  std::shared_ptr<MineTopView> top;
  std::shared_ptr<uikit::View> cardsBg;
  std::optional<std::string> markCustomUrl;
  std::shared_ptr<uikit::ImageView> avantor;
  std::shared_ptr<uikit::Label> nameLabel;
  std::shared_ptr<uikit::View> navVision;
  std::shared_ptr<uikit::View> avatarBar;

  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }
  // The sub-account rows, top to bottom.
  std::vector<std::shared_ptr<MineItem>> rows() const;

 private:
  std::shared_ptr<ZQRMineViewController> self() {
    return std::static_pointer_cast<ZQRMineViewController>(sharedController());
  }
  void rowTap(const SubAccount& sub);
  void pushHidingTabs(const std::shared_ptr<uikit::ViewController>& page);

  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
  std::vector<std::shared_ptr<platform::ObserverToken>> mineObservers_;
  // The sub-account rows made so far, top to bottom: a reply reuses them by
  // position rather than searching the scroll view for each.
  std::vector<std::shared_ptr<MineItem>> subRows_;
};

}  // namespace qf::mine
