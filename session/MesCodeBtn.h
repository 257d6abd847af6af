#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

namespace qf::model {
class ZQRNetworkModel;
}
namespace qf::ui {
class LongPressButton;
}

namespace qf::session {

// The "获取验证码" button: checks the phone when it needs one, asks the
// backend to send an SMS code, then counts 60 s down before it can be used
// again. The countdown is shared through the user default "mes_date_mark"
// (the time of the last accepted code), so a button made on another page
// within 60 s continues it instead of sending again.
class MesCodeBtn : public uikit::Button {
 public:
  static constexpr const char* kDateMark = "mes_date_mark";
  static constexpr double kCountdownSeconds = 60;
  static constexpr double kWidth = 100;
  static constexpr double kHeight = 40;

  // 0 bank-card binding, 1 changing the trade password, 2 current-deposit redemption.
  enum Kind { kBankCard = 0, kTradePassword = 1, kRedemption = 2 };

  static std::shared_ptr<MesCodeBtn> initWithXY(double x, double y);
  MesCodeBtn();
  std::string className() const override { return "MesCodeBtn"; }

  int kind = kBankCard;
  std::function<std::string()> phoneNumBlock;
  std::weak_ptr<ui::LongPressButton> press;
  std::function<void(MesCodeBtn&)> startBlock;
  bool running() const { return running_; }

  // Sends unless a countdown runs; then calls `block` at once and sends nothing.
  void sendMesWithStartBlock(std::function<void(MesCodeBtn&)> block);
  // The tap: the request, after the statistics click of kind 0.
  void btnClick();

 private:
  void resumeCountdown();
  void request();
  void sendWithPhone(const std::string& phone);
  void handleReply(bool success, const std::shared_ptr<model::ZQRNetworkModel>& object);
  void startCountdown(double seconds);
  void showSeconds(long seconds);
  void ready();

  bool running_ = false;
  // Ticks of an earlier countdown stop counting once a new one starts.
  uint64_t countdown_ = 0;
};

}  // namespace qf::session
