#pragma once

#include <array>
#include <string>

#include "ui/InfoBox.h"

namespace qf::uikit {
class Button;
class Label;
}  // namespace qf::uikit

namespace qf::ui {

// The confirm box: a title line over two buttons, left "取消" (index 0, tag
// 1) and right "确定" (index 1, tag 2). A button hides the box, then tells
// the action.
class ZQRBtnBox : public InfoBox {
 public:
  static constexpr double kButtonHeight = 50;

  static std::shared_ptr<ZQRBtnBox> initWithAction(std::function<void(int)> action) {
    return make<ZQRBtnBox>(std::move(action));
  }
  std::string className() const override { return "ZQRBtnBox"; }
  void initBox(std::function<void(int)> action) override;

  double selfHeight() const override { return 150; }
  double offHeight() const override;

  // A subclass that builds its own buttons builds them here and answers true.
  virtual bool configShureBtn() { return false; }
  // The two button titles, left first.
  virtual std::array<std::string, 2> strs() const { return {"取消", "确定"}; }
  void addBtnWithLeft(bool left);
  void btnClick(const uikit::Button& button);
  void lineWithFrame(uikit::Rect frame);
  // A longer title: two lines, a little lower.
  virtual void configTitle(const std::string& title);

  std::shared_ptr<uikit::Label> label;
};

}  // namespace qf::ui
