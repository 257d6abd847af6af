/*
 * Declares the reason page, which is also the delegate of its own text field. The page before it
 * sets param, and the chosen reason is stored there for the pages that follow.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/cards/base/ChangeCardParamModel.h"
#include "platform/ui/TextView.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::platform {
class ObserverToken;
}
namespace qf::ui {
class LongPressButton;
}

namespace qf::cards {

class SelectItem;

// Why the card is changed: one of six reasons, or "其它" with the user's
// own words.
class ZQRChangeReasonVc : public shell::ZQRMineScrollVc, public uikit::TextView::Delegate {
 public:
  static constexpr const char* kHint = "请选择您的换卡原因";
  static constexpr const char* kPlaceholder = "请填写换卡原因";
  // Tag of the first row; a row's tag minus this is its index in reasons().
  static constexpr int kFirstTag = 100;
  static constexpr int kOtherIndex = 5;
  // Upper limit in UTF-16 units, inclusive.
  static constexpr size_t kMaxUnits = 60;
  static const std::vector<std::string>& reasons();

  ~ZQRChangeReasonVc() override;
  std::string className() const override { return "ZQRChangeReasonVc"; }
  void viewDidLoad() override;
  void upTxt(double lift) override;

  bool txtOk() const;
  void textViewDidBeginEditing(uikit::TextView& textView) override;
  void txtChange();

  std::shared_ptr<ChangeCardParamModel> param;
  std::shared_ptr<ui::LongPressButton> press;
  std::shared_ptr<uikit::TextView> txtView;
  std::vector<std::shared_ptr<SelectItem>> items;
  // True while the field still holds the placeholder; the first edit clears it for good.
  bool first = true;
  // Last row selected. Deselecting leaves it unchanged, so it does not by itself prove a current
  // choice.
  int index = 0;

 private:
  void rowAction(SelectItem& row);
  void nextAction();
  bool txtShown() const;
  std::shared_ptr<platform::ObserverToken> textObserver_;
};

}  // namespace qf::cards
