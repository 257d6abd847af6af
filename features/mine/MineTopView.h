#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::mine {

class ZQRMineModel;

// The Mine tab's blue assets header: total assets, yesterday's and the
// accumulated profit, and the eye that hides every amount of the header and
// of the sub-account rows (the flag lives in the session facade).
class MineTopView : public uikit::View {
 public:
  static constexpr const char* kHidden = "****";

  static std::shared_ptr<MineTopView> initWithFrame(uikit::Rect frame);
  explicit MineTopView(uikit::Rect frame) : View(frame) {}
  std::string className() const override { return "MineTopView"; }

  // The amounts of the model's totals; none gives empty amounts. The model
  // itself is not kept.
  void setModel(const ZQRMineModel* model);
  void reloadClose(bool hidden);
  void handleItemsTxt(const std::string& yesterday, const std::string& all);
  void eyeClick();
  // Fades the content only; the blue stays.
  void setAlpha(double alpha);

  std::shared_ptr<uikit::View> bgView;
  std::shared_ptr<uikit::Label> totleProperty;
  std::shared_ptr<uikit::Label> yesLab;
  std::shared_ptr<uikit::Label> allLab;
  std::shared_ptr<uikit::Button> eye;
  std::string totalTxt;
  std::string yestodayProfitTxt;
  std::string allProfitTxt;

 private:
  void build();
  std::shared_ptr<uikit::Label> labelWithFrame(uikit::Rect frame, const std::string& title, double fontSize);
};

}  // namespace qf::mine
