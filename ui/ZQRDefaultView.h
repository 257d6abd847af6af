#pragma once

#include "ui/interfaces/UiComponents.h"

namespace qf::ui {

// The empty-state view ("还没有相关记录") and, with the no-network look,
// the "网络不给力，点击屏幕重试" view whose tap runs the stored closure.
class ZQRDefaultView : public DefaultViewing {
 public:
  explicit ZQRDefaultView(uikit::Rect frame = {});
  std::string className() const override { return "ZQRDefaultView"; }

  void backBlock(std::function<void()> block) override { block_ = std::move(block); }
  void setIsNetWotk(bool noNetwork) override;
  bool isNetWotk() const override { return noNetwork_; }

 private:
  std::function<void()> block_;
  bool noNetwork_ = false;
};

}  // namespace qf::ui
