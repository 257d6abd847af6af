#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "features/home/client/ZQRHintInfoModel.h"
#include "features/home/client/ZQRHomePageAssetsModel.h"
#include "features/home/client/ZQRHomePageModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace qf::home {

// The top of the Home tab: for a logged-in user his figures with the eye
// that masks them and an optional prompt strip; otherwise a hint and the
// login button. Loaded from its layout.
class ZQRHomePageSelfAssetsView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ZQRHomePageSelfAssetsView";
  static constexpr const char* kNoAssetsHint = "你不理财，财不理你，快来赚钱吧";
  // The page's own bar lies over this much of the header's top: the
  // content starts below it.
  static constexpr double kUnderBarHeight = 20;
  static constexpr double kStripHeight = 30;
  // Fits the 100 points left of the smaller header (no strip) below the bar.
  static constexpr double kFiguresHeight = 100;

  using JumpBlock = std::function<void(const std::string& httpUrl, const std::string& title,
                                       const std::string& nativeUrl)>;

  using View::View;
  std::string className() const override { return "ZQRHomePageSelfAssetsView"; }
  static std::shared_ptr<ZQRHomePageSelfAssetsView> loadFromLayout();

  void buildViews();
  void awakeFromNib();

  void reloadSelfAssetsWithData(const std::shared_ptr<ZQRHomePageModel>& data);
  void loadSelfAssetsViewData();
  void loadNoDataView();
  void loadLoginUserAssetsInfo(bool assetsShown);
  void reloadTopInfoView(const ZQRHintInfoModel& topInfo);
  void reloadAssetsInfo(const std::optional<ZQRHintInfoModel>& assetsHint);
  // "nativeUrl" (the record's, else the default), "httpUrl" and "title"
  // ("" when absent).
  static std::map<std::string, std::string> getJumpAddress(const std::optional<ZQRHintInfoModel>& info,
                                                           const std::string& initNativeUrl);

  void assetsSelectAction();
  void assetsHideBtnAction();
  void userLogBtnAction();
  void topClick();

  std::shared_ptr<uikit::View> contentView, loginView, logoutView, riskView, assetsAreaView;
  std::shared_ptr<uikit::Label> allAssetsLabel, assetsInfoLabel, logoutHintLabel, riskLeftLabel, riskRightLabel;
  std::shared_ptr<uikit::Button> assetsHideBtn, loginBtn;
  std::shared_ptr<uikit::LayoutConstraint> loginBottomCons;

  std::shared_ptr<ZQRHomePageModel> homePageData;
  std::optional<ZQRHomePageAssetsModel> assetsInfo;
  bool hasAssetsData = false;
  bool assetVisual = true;
  JumpBlock clickAssetsViewBlock;
  std::function<void()> userLoginBlock;
  JumpBlock topInfoViewBlock;

 private:
  std::string hintLine(const std::optional<ZQRHintInfoModel>& assetsHint) const;
  std::optional<ZQRHintInfoModel> modelAssetsHint() const;
  void showLoginParts();
  void hideStrip();
  std::shared_ptr<ZQRHomePageSelfAssetsView*> self_ = std::make_shared<ZQRHomePageSelfAssetsView*>(this);
};

}  // namespace qf::home
