#pragma once

#include "network/UiComponents.h"
#include "ui/ZQRBtnBox.h"

namespace qf::ui {

// The confirm box with a second text line and the buttons "取消" (0) and
// "呼叫" (1): the phone-call box (the service hotline by default) and the
// app's confirm prompts.
class TelInfoBox : public ZQRBtnBox, public network::TelInfoBoxing {
 public:
  static std::shared_ptr<TelInfoBox> initWithAction(std::function<void(int)> action) {
    return make<TelInfoBox>(std::move(action));
  }
  std::string className() const override { return "TelInfoBox"; }
  void initBox(std::function<void(int)> action) override;

  std::array<std::string, 2> strs() const override { return {"取消", "呼叫"}; }
  void configTitle(const std::string& title, const std::string& info) override;
  // The title alone: the second line goes.
  void configTitle(const std::string& title) override;
  void configShure(const std::string& title) override;
  void show() override { ZQRBtnBox::show(); }

  std::shared_ptr<uikit::Label> telLabel;
};

}  // namespace qf::ui
