#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/cards/base/PostBindCardParam.h"
#include "features/cards/base/ZQRCardBindModel.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::uikit {
class TextField;
}
namespace qf::ui {
class LongPressButton;
}
namespace qf::session {
class ZQRBindMark;
}

namespace qf::cards {

class InPutView;

// "增加银行卡": a certified user binds a further debit card with the phone
// the bank knows and an SMS code. Name and ID number show fixed. Openers
// say where to return (`markVc`); one with a `bindSuccess` gets the reply
// and the page closes, the others get the result overlay, which leads on to
// the trade password, to investing (`fromeCardVc`) or back.
class ZQRCardRelationVc : public shell::ZQRMineScrollVc {
 public:
  static constexpr const char* kClassName = "ZQRCardRelationVc";
  static constexpr const char* kTitle = "增加银行卡";
  static constexpr const char* kConfirmTitle = "同意并确认";
  static constexpr const char* kFailedText = "绑卡失败";
  static constexpr int kRowTag = 100;
  static constexpr int kRowCount = 5;
  static constexpr double kErrorDelay = 0.25;
  static constexpr double kCashDelay = 0.5;
  using BindSuccess = std::function<void(const ZQRCardBindModel& reply)>;

  ~ZQRCardRelationVc() override;
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  void setMarkVc(const std::shared_ptr<uikit::ViewController>& page) { markVc_ = page; }
  std::shared_ptr<uikit::ViewController> markVc() const { return markVc_.lock(); }
  void setBindSuccess(BindSuccess block) { bindSuccess_ = std::move(block); }
  const BindSuccess& bindSuccess() const { return bindSuccess_; }

  std::shared_ptr<InPutView> inputWithIndex(int index) const;
  std::shared_ptr<uikit::TextField> inputFiledWithIndex(int index) const;
  // YES when none of the checked rows (name, ID number, phone) blocks.
  bool checkItems();
  bool longBtnEnable() const;
  PostBindCardParam makeParam() const;
  void resignResponders();
  void pressAction(ui::LongPressButton& button);
  void successHandle(ui::LongPressButton& button, const std::shared_ptr<ZQRCardBindModel>& model);
  static void cashShow(const ZQRCardBindModel& model);
  void overlayAction(int index);
  void popBackWithRequestInfo(bool requestInfo);

  bool fromeCardVc = false;
  std::shared_ptr<ui::LongPressButton> press;
  std::shared_ptr<session::ZQRBindMark> bindMark;

 private:
  std::shared_ptr<ZQRCardRelationVc> self() {
    return std::static_pointer_cast<ZQRCardRelationVc>(sharedController());
  }
  void buildRows();
  void backAction();

  std::vector<std::shared_ptr<InPutView>> rows_;
  std::weak_ptr<uikit::ViewController> markVc_;
  BindSuccess bindSuccess_;
};

}  // namespace qf::cards
