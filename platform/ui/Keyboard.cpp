/*
 * Tracks whether the on-screen keyboard is up and where, and tells observers of each change.
 * Inputs report when they begin and end; the frame and the visible flag are updated before the
 * notifications go out, so an observer that asks the keyboard sees the new state.
 */
#include "platform/ui/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace qf::uikit {

Keyboard& Keyboard::shared() {
  static Keyboard k;
  return k;
}

static nlohmann::json rectJson(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

static void postPair(const char* will, const char* did, const Rect& from, const Rect& to) {
  nlohmann::json info = {{"frameBegin", rectJson(from)}, {"frameEnd", rectJson(to)},
                         {"duration", Keyboard::kAnimationDuration}, {"curve", 7}};
  auto& nc = qf::platform::NotificationCenter::defaultCenter();
  nc.post(will, {}, info);
  nc.post(did, {}, info);
}

void Keyboard::inputBegan(const View* inputView, const View* accessoryView) {
  double h = inputView ? inputView->frame().height() : kHeight;
  if (accessoryView) h += accessoryView->frame().height();
  Rect screen = Screen::bounds();
  // A hidden keyboard rises from just below the screen; one already up starts from its present
  // frame. On a screen 800 high with a 44 high accessory, h is 216 + 44 = 260 and the frame goes
  // from y 800 to y 540.
  Rect from = visible_ ? frame_ : Rect{0, screen.height(), screen.width(), h};
  frame_ = {0, screen.height() - h, screen.width(), h};
  visible_ = true;
  postPair(kWillShow, kDidShow, from, frame_);
}

void Keyboard::inputEnded() {
  auto current = Responder::currentFirstResponder();
  // When another keyboard input is already first responder, the keyboard stays up and nothing is
  // posted, so the first responder must have changed before this call.
  if (current && current->usesKeyboard()) return;
  if (!visible_) return;
  Rect screen = Screen::bounds();
  Rect from = frame_;
  // Keeps the height it had, so the keyboard slides down without changing size.
  frame_ = {0, screen.height(), screen.width(), from.height()};
  visible_ = false;
  postPair(kWillHide, kDidHide, from, frame_);
}

void Keyboard::reset() {
  visible_ = false;
  frame_ = {};
}

}  // namespace qf::uikit
