#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
class ImageView;
class Label;
}  // namespace qf::uikit
namespace qf::ui {
class ZQRButton;
}

namespace qf::session {

class ZQRRiskResultView;

// What the result view's buttons ask of its owner; every call is optional.
struct ZQRRiskResultViewDelegate {
  virtual ~ZQRRiskResultViewDelegate() = default;
  virtual void confirmInvest(ZQRRiskResultView& view, int64_t riskResult) {}
  virtual void reAskRiskBtnClick() {}
  virtual void giveUpRisk() {}
  virtual void ignoreRisk() {}
};

// The risk type the user tested to, with its picture and text, and the
// decision that ends the evaluation. Made from the layout of its name.
class ZQRRiskResultView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ZQRRiskResultView";
  static constexpr int64_t kInvestTag = 1000000;
  static constexpr int64_t kGiveUpTag = 1000001;
  static constexpr int64_t kContinueTag = 1000002;

  using uikit::View::View;
  std::string className() const override { return "ZQRRiskResultView"; }

  static void registerLayout();
  // A view from the layout; `owner`'s outlets are connected.
  static std::shared_ptr<ZQRRiskResultView> loadFromLayout(const std::shared_ptr<uikit::Responder>& owner = nullptr);
  // The picture name and string-table key of a type; types outside 1 to 5
  // read as type 1 (a type of 0 keeps picture 1 too).
  static std::string imageNameForType(int64_t type);
  static std::string textKeyForType(int64_t type);

  void awakeFromNib();
  void showRiskresultWithRiskResult(int64_t result);
  void nextBtnClcick();
  void reRiskButtonClick();

  std::weak_ptr<uikit::ImageView> iconImageView;
  std::weak_ptr<uikit::Label> stateLable;
  std::weak_ptr<uikit::Button> reRiskButton;
  std::weak_ptr<ui::ZQRButton> nextButton;
  std::weak_ptr<uikit::Label> showWaringLable;

  std::optional<int64_t> riskFlag;
  int from = 0;
  std::optional<int64_t> productRiskLevel;
  std::weak_ptr<ZQRRiskResultViewDelegate> delegate;
  int64_t result() const { return result_; }

 private:
  int64_t result_ = 0;
};

}  // namespace qf::session
