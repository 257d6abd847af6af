/*
 * Requests an SMS code and then blocks itself for a countdown. A tap or `sendMesWithStartBlock`
 * leads through the phone check to the service chosen by `kind`; an accepted reply starts the
 * countdown, any other makes the button ready again. The start time is kept in the user defaults,
 * so a button created later picks up a countdown still running. Seconds are timed on a global
 * queue, but the title changes on the main loop.
 */
#include "session/MesCodeBtn.h"

#include <cmath>

#include "features/cards/base/ZQRBankCardNet.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "session/HoldingsMessageCode.h"
#include "session/ZQRUserSafeNet.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/LongPressButton.h"

namespace qf::session {

using uikit::Color;

namespace {

// The server accepted the code: a true `result`, or for the redemption's
// numeric `result` anything but 0.
bool accepted(const model::ZQRNetworkModel& model) {
  const auto dictionary = model.dictionaryFromModel();
  auto result = dictionary.find("result");
  if (result == dictionary.end()) return false;
  if (result->is_boolean()) return result->get<bool>();
  if (result->is_number()) return result->get<double>() != 0;
  return false;
}

// Gives nothing when the message is absent or not a string; the user then sees no hint.
std::optional<std::string> replyMessage(const model::ZQRNetworkModel& model) {
  const auto dictionary = model.dictionaryFromModel();
  auto message = dictionary.find("message");
  if (message == dictionary.end() || !message->is_string()) return std::nullopt;
  return message->get<std::string>();
}

// Shows n, then calls itself with n - 1 a second later: from 3 it shows 3, 2, 1 and 0, and the 0
// ends the countdown. It stops early once the button is gone.
void tick(std::weak_ptr<MesCodeBtn> weak, uint64_t id, long n,
          std::function<void(MesCodeBtn&, uint64_t, long)> show) {
  platform::RunLoop::main().post([weak, id, n, show] {
    if (auto self = weak.lock()) show(*self, id, n);
  });
  if (n <= 0 || weak.expired()) return;
  platform::DispatchQueue::global().asyncAfter(1, [weak, id, n, show] { tick(weak, id, n - 1, show); });
}

}  // namespace

MesCodeBtn::MesCodeBtn() : uikit::Button({0, 0, kWidth, kHeight}) {}

std::shared_ptr<MesCodeBtn> MesCodeBtn::initWithXY(double x, double y) {
  auto button = std::make_shared<MesCodeBtn>();
  button->setFrame({x, y, kWidth, kHeight});
  button->setTitle("获取验证码");
  button->setTitleColor(Color::rgb(37, 145, 255));
  button->setTitleColor(Color::rgb(189, 189, 189), uikit::Disabled);
  button->titleLabel()->font = uikit::Font::system(14);
  button->contentHorizontalAlignment = uikit::ContentHorizontalAlignment::Right;
  button->contentVerticalAlignment = uikit::ContentVerticalAlignment::Center;
  std::weak_ptr<MesCodeBtn> weak = button;
  button->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->btnClick();
      },
      uikit::TouchUpInside);
  // Needs `sharedView()`, so it runs here, after the shared pointer exists, and not in the
  // constructor.
  button->resumeCountdown();
  return button;
}

void MesCodeBtn::resumeCountdown() {
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.hasKey(kDateMark)) return;
  auto mark = defaults.typeForKey(kDateMark) == platform::UserDefaults::Type::Date ? defaults.dateForKey(kDateMark)
                                                                                    : std::nullopt;
  // A missing or mistyped mark gives -1, which the range test below rejects.
  const double elapsed = mark ? platform::RunLoop::main().wallSeconds() - *mark : -1;
  // A mark in the future (the clock was set back) or of another type is no
  // countdown: it would otherwise start above 60 s or never end.
  if (mark && elapsed >= 0 && elapsed < kCountdownSeconds) {
    startCountdown(kCountdownSeconds - elapsed);
    return;
  }
  defaults.removeObjectForKey(kDateMark);
  defaults.synchronize();
}

void MesCodeBtn::btnClick() {
  // Counts real taps only; a send started through `sendMesWithStartBlock` does not pass here.
  if (kind == kBankCard) shell::ZQRStatistic::zqr_clickName("IdBankCardShortMesClick", std::nullopt);
  request();
}

void MesCodeBtn::sendMesWithStartBlock(std::function<void(MesCodeBtn&)> block) {
  startBlock = std::move(block);
  // During a countdown a code has already been sent, so the block runs at once without a new
  // request. Otherwise it waits for the server to accept.
  if (!running_) {
    request();
    return;
  }
  auto keep = std::static_pointer_cast<MesCodeBtn>(sharedView());
  if (auto start = startBlock) start(*this);
}

void MesCodeBtn::request() {
  std::optional<std::string> phone;
  if (phoneNumBlock) phone = phoneNumBlock();
  if (kind == kBankCard && (!phone || phone->empty())) {
    network::Functions::infoHandle("请输入手机号");
    return;
  }
  // Other kinds may go without a number, but one supplied by `phoneNumBlock` must be valid,
  // although only the bank-card service receives it.
  if ((kind == kBankCard || phoneNumBlock) && !network::isValidateMobileNumber(phone)) {
    network::Functions::infoHandle("手机号格式错误!");
    return;
  }
  // Disabled before sending, so another tap cannot order a second code while the reply is pending.
  setEnabled(false);
  setTitle("获取中....", uikit::Disabled);
  if (auto button = press.lock()) button->requestAnimation();
  sendWithPhone(phone.value_or(""));
}

void MesCodeBtn::sendWithPhone(const std::string& phone) {
  std::weak_ptr<MesCodeBtn> weak = std::static_pointer_cast<MesCodeBtn>(sharedView());
  // Captured apart from this button, so its animation ends even if this button is gone when the
  // reply comes.
  std::weak_ptr<ui::LongPressButton> pressed = press;
  network::ZQRCompletion done = [weak, pressed](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    if (auto button = pressed.lock()) button->removeAnimation();
    if (auto self = weak.lock()) self->handleReply(success, object);
  };
  switch (kind) {
    case kTradePassword:
      ZQRUserSafeNet::fetchShortMessageCodeToChangeTradePassWord(std::move(done));
      break;
    case kRedemption:
      holdingsMessageCode()->getMessage(std::move(done));
      break;
    default:
      cards::ZQRBankCardNet::postShortMessageCodeBeforeBankCardRelationToTelePhone(phone, std::move(done));
      break;
  }
}

void MesCodeBtn::handleReply(bool success, const std::shared_ptr<model::ZQRNetworkModel>& object) {
  // The start block may remove the button from its page; this keeps it alive to the end of the
  // reply.
  auto keep = sharedView();
  if (!success) {
    ready();
    network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    return;
  }
  if (object && accepted(*object)) {
    if (auto start = startBlock) start(*this);
    auto& defaults = platform::UserDefaults::standard();
    // Wall-clock time, the same clock `resumeCountdown` subtracts the mark from.
    defaults.setDate(kDateMark, platform::RunLoop::main().wallSeconds());
    defaults.synchronize();
    startCountdown(kCountdownSeconds);
    return;
  }
  if (object) {
    if (auto message = replyMessage(*object)) network::Functions::infoHandle(*message);
  }
  ready();
}

void MesCodeBtn::startCountdown(double seconds) {
  setEnabled(false);
  running_ = true;
  // Ticks carry this id, and those of an earlier countdown no longer match and are dropped.
  const uint64_t id = ++countdown_;
  // Whole seconds, rounded down: with 60 s in total and a mark 12.4 s old, 47.6 s remain and the
  // title starts at 47. Less than a second left gives 0, which makes the button ready on the first
  // tick.
  const long n = static_cast<long>(std::floor(std::min(seconds, kCountdownSeconds)));
  std::weak_ptr<MesCodeBtn> weak = std::static_pointer_cast<MesCodeBtn>(sharedView());
  platform::DispatchQueue::global().async([weak, id, n] {
    tick(weak, id, n, [](MesCodeBtn& self, uint64_t tickId, long left) {
      if (tickId == self.countdown_) self.showSeconds(left);
    });
  });
}

void MesCodeBtn::showSeconds(long seconds) {
  if (seconds <= 0) {
    ready();
    return;
  }
  setEnabled(false);
  setTitle(std::to_string(seconds) + "秒", uikit::Disabled);
}

void MesCodeBtn::ready() {
  // Invalidates ticks still on their way; one arriving late would otherwise disable the button
  // again.
  ++countdown_;
  running_ = false;
  setTitle("重新发送");
  setEnabled(true);
}

}  // namespace qf::session
