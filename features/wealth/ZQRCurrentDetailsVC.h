#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/wealth/CurrentProductSections.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/ui/ScrollView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "web/ZQRWebView.h"

namespace qf::wealth {

// The three information pages of a current-deposit product side by side:
// ladder yields, the description and the agreements, switched by tabs or a
// swipe. Uses the product its opener hands over, else loads it by code.
class ZQRCurrentDetailsVC : public shell::ZQRBaseViewController, public uikit::ScrollView::Delegate {
 public:
  // The product shown when a page is opened with no code at all.
  static constexpr const char* kDefaultDisplayCode = "602003161321";

  std::string className() const override { return "ZQRCurrentDetailsVC"; }
  void setDisplayCode(const std::string& code) { displayCode_ = code; }
  const std::string& displayCode() const { return displayCode_; }
  // 0 ladder yields, 1 description, 2 agreements; any other value reads 0.
  void setWhichTag(int64_t tag) { whichTag_ = tag; }
  int64_t whichTag() const { return whichTag_ >= 0 && whichTag_ <= 2 ? whichTag_ : 0; }
  void setModel(std::shared_ptr<ZQRProjecCurrentModel> model) { model_ = std::move(model); }
  const std::shared_ptr<ZQRProjecCurrentModel>& model() const { return model_; }
  const std::shared_ptr<ZQRProjecCurrentModel>& mModel() const { return mModel_; }

  void viewDidLoad() override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { request(); }
  void updateModel(const std::shared_ptr<ZQRProjecCurrentModel>& model);
  void btnClick(int64_t tag);
  void btnClickdEduction();
  void openAgreent(size_t index);
  // uikit::ScrollView::Delegate
  void scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) override;

  current_sections::TabBar tabs;
  current_sections::Ladder ladder;
  std::shared_ptr<uikit::ScrollView> mScrollView;
  std::shared_ptr<web::ZQRWebView> webView;
  std::shared_ptr<uikit::ScrollView> agreements;

 private:
  std::shared_ptr<ZQRCurrentDetailsVC> self() {
    return std::static_pointer_cast<ZQRCurrentDetailsVC>(sharedController());
  }
  void request();
  void createUI();

  std::string displayCode_;
  int64_t whichTag_ = 0;
  std::shared_ptr<ZQRProjecCurrentModel> model_;
  std::shared_ptr<ZQRProjecCurrentModel> mModel_;
};

}  // namespace qf::wealth
