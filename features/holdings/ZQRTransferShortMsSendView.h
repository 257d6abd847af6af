#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class Label;
class TapGestureRecognizer;
}  // namespace qf::uikit

namespace qf::holdings {

// The countdown at the end of the transfer code field: "60秒" down to
// "1秒", then "重新发送", which a tap turns into a new countdown. The seconds
// tick on the shared background queue and every change reaches the label
// on the main queue; a view that has gone is not touched.
class ZQRTransferShortMsSendView : public uikit::View {
 public:
  static constexpr int64_t kResendSeconds = 60;

  static std::shared_ptr<ZQRTransferShortMsSendView> initWithFrame(uikit::Rect frame);
  using uikit::View::View;
  std::string className() const override { return "ZQRTransferShortMsSendView"; }

  // Starts counting down from `seconds`; `stopBlock` (may be empty) is told
  // when the count reaches 0. A newer countdown ends the ticks of an older one.
  void startWithCountdown(int64_t seconds, std::function<void()> stopBlock);
  void resendAction();
  void layoutSubviews() override;

  // YES from the owner's first request, NO from a resend.
  std::function<void(bool)> getShortMsCodeBlock;
  std::function<void()> stopBlock;
  int64_t countdown = 0;
  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::TapGestureRecognizer> resendTapGes;

 private:
  void build();
  void showSeconds(uint64_t run, int64_t seconds);
  uint64_t run_ = 0;
};

}  // namespace qf::holdings
