#pragma once

#include <memory>

#include "platform/ui/Window.h"

namespace qf::uikit {

class Responder;

// Puts a text input's own keyboard (its input view, with its accessory on
// top) on screen while the input is first responder: in a window at the
// bottom of the screen above the pages, so that a person can touch its keys.
// An accessory without an input view sits on top of the system keyboard.
// Both views answer to the input as their next responder.
class InputViewHost {
 public:
  static constexpr double kWindowLevel = 1;

  static void show(const std::shared_ptr<Responder>& owner, const std::shared_ptr<View>& inputView,
                   const std::shared_ptr<View>& accessoryView);
  // Only the input that is shown may take its views down.
  static void hide(const Responder* owner);
  // A new process start: the old keypad's window and views go, whoever
  // showed them.
  static void reset();
  static std::shared_ptr<Window> window();
};

}  // namespace qf::uikit
