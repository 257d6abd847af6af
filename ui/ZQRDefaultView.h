#pragma once

#include "network/UiComponents.h"

namespace qf::ui {

// The placeholder of an empty or failed list: the no-record look
// ("还没有相关记录") or the no-network look ("网络不给力，点击屏幕重试"),
// where a tap anywhere runs the retry callback.
class ZQRDefaultView : public network::DefaultViewing {
 public:
  explicit ZQRDefaultView(uikit::Rect frame = {});
  std::string className() const override { return "ZQRDefaultView"; }

  void backBlock(std::function<void()> block) override { block_ = std::move(block); }
  // Stores the look and rebuilds the content.
  void setIsNetWotk(bool noNetwork) override;
  bool isNetWotk() const override { return noNetwork_; }

 private:
  void createUI();
  std::function<void()> block_;
  bool noNetwork_ = false;
};

}  // namespace qf::ui
