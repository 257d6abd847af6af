#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/wealth/CurrentProductSections.h"
#include "features/wealth/ZQRCurrentHeadView.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/runtime/RunLoop.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"
#include "shell/routing/PageInputs.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRCompareChartView.h"
#include "web/ZQRWebView.h"

namespace qf::wealth {

// The current-deposit product page: the rate range, an optional yield
// comparison, the ladder yields, the description and the agreements under
// three tabs, and a buy button that counts down to the sale's start. Made
// by name through the class registry; openers set the display code.
class ZQRCurrentFinancialVC : public shell::ZQRMyNavigationBarViewController,
                              public shell::ZQRDisplayCodeInput,
                              public web::ZQRWebViewDelegate {
 public:
  static constexpr const char* kDefaultTitle = "珂珂高";
  static constexpr const char* kPurchasePageName = "ZQRCurrentSelectBankCardVC";
  static constexpr const char* kDetailsPageName = "ZQRCurrentDetailsVC";

  ZQRCurrentFinancialVC();
  ~ZQRCurrentFinancialVC() override;
  std::string className() const override { return "ZQRCurrentFinancialVC"; }
  void setDisplayCode(const std::string& code) override { displayCode_ = code; }
  std::string displayCode() const override { return displayCode_; }

  void viewDidLoad() override;
  void netWorkRequestServer();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { netWorkRequestServer(); }
  void refrshUIWithModle(const std::shared_ptr<ZQRProjecCurrentModel>& model);
  void btnClick(int64_t tag);
  void btnClickdEduction();
  void openAgreent(size_t index);
  void btnBuy();
  // A tap recognizer's view tag: 10, 20, 30 open the details on 0, 1, 2.
  void gotoInfor(int64_t tag);
  void navigationBackButtonAction(uikit::Control* sender) override;
  // web::ZQRWebViewDelegate
  void webViewDidFinishLoad(web::ZQRWebView& webView) override;

  // Starts the start countdown unless one runs; the text of its count.
  void timeLabelUpDate();
  std::string getRemainingFormateHourScoreSeconds() const;

  const std::shared_ptr<ZQRProjecCurrentModel>& model() const { return model_; }
  int64_t secondsCount() const { return secondsCount_; }
  double headHeight = 160;
  double compareHeight = 0;
  double oneHeight = 325;
  double twoHeight = 0;
  double threeHeight = 0;

  std::shared_ptr<uikit::ScrollView> mScrollView;
  std::shared_ptr<ZQRCurrentHeadView> headView;
  std::shared_ptr<ui::ZQRCompareChartView> compareChart;
  current_sections::TabBar tabs;
  current_sections::Ladder ladder;
  std::shared_ptr<web::ZQRWebView> webViewInfor;
  std::shared_ptr<uikit::View> threeView;
  std::shared_ptr<ui::ZQRButton> btnBuyButton;
  // The tab shown (10, 11, 12).
  int64_t shownTab() const { return shownTab_; }

 private:
  std::shared_ptr<ZQRCurrentFinancialVC> self();
  double sectionHeight(int64_t tag) const;
  void setContentHeight(double sectionHeight);
  void tick();
  void stopCountdown();

  std::string displayCode_;
  std::shared_ptr<ZQRProjecCurrentModel> model_;
  int64_t secondsCount_ = 0;
  int64_t shownTab_ = 10;
  std::shared_ptr<platform::Timer> countdown_;
};

}  // namespace qf::wealth
