/*
 * Shows one input's own keyboard views in a window at the bottom of the screen. A single static
 * record holds the window and its owner; show() takes down whatever was there before building
 * anew, and hide() acts only for the recorded owner.
 */
#include "platform/ui/InputViewHost.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace qf::uikit {

namespace {
struct Hosted {
  std::shared_ptr<Window> window;
  std::weak_ptr<Responder> owner;
  // Only compared, never dereferenced, so hide() can still match an owner whose weak pointer has
  // already expired.
  const Responder* ownerPtr = nullptr;
};
Hosted& hosted() {
  static Hosted h;
  return h;
}
void takeDownKeypad(Hosted& h) {
  if (h.window) {
    h.window->removeAllSubviews();
    h.window->hide();
    h.window.reset();
  }
  h.owner.reset();
  h.ownerPtr = nullptr;
}
}  // namespace

std::shared_ptr<Window> InputViewHost::window() { return hosted().window; }

void InputViewHost::show(const std::shared_ptr<Responder>& owner, const std::shared_ptr<View>& inputView,
                         const std::shared_ptr<View>& accessoryView) {
  auto& h = hosted();
  takeDownKeypad(h);
  // With neither view given, the call has already taken down the old window, whoever owned it.
  if (!inputView && !accessoryView) return;
  double inputHeight = inputView ? inputView->frame().height() : Keyboard::kHeight;
  double accessoryHeight = accessoryView ? accessoryView->frame().height() : 0;
  double width = Screen::width();
  // The system keyboard's height counts here but not in the window's height. On a screen 800 high,
  // a 44 high accessory alone gets top 800 - 216 - 44 = 540 and a window 44 high, which leaves the
  // 216 below it uncovered.
  double top = Screen::height() - inputHeight - accessoryHeight;
  double windowHeight = inputView ? inputHeight + accessoryHeight : accessoryHeight;
  auto window = std::make_shared<Window>(Rect{0, top, width, windowHeight});
  window->windowLevel = kWindowLevel;
  window->backgroundColor = Color::clear();
  // Keyboard views span the screen whatever width they were made with.
  if (accessoryView) {
    Rect f = accessoryView->frame();
    accessoryView->setFrame({0, 0, width, f.height()});
    accessoryView->setInputOwner(owner);
    window->addSubview(accessoryView);
  }
  if (inputView) {
    Rect f = inputView->frame();
    inputView->setFrame({0, accessoryHeight, width, f.height()});
    inputView->setInputOwner(owner);
    window->addSubview(inputView);
  }
  window->show();
  h.window = window;
  h.owner = owner;
  h.ownerPtr = owner.get();
}

void InputViewHost::hide(const Responder* owner) {
  auto& h = hosted();
  // When input B has taken over from A, a late hide from A finds B recorded and leaves B's keys
  // up.
  if (!h.window || h.ownerPtr != owner) return;
  takeDownKeypad(h);
}

void InputViewHost::reset() { takeDownKeypad(hosted()); }

}  // namespace qf::uikit
