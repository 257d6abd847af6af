#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {

class GestureRecognizer;

// The edit menu (cut, copy, paste, select, select all) that a long press on
// a text input brings up. It lists only what the input says it can perform;
// with nothing to list it does not come up.
class EditMenu {
 public:
  static const std::vector<std::string>& standardActions();
  static bool isVisible();
  static std::vector<std::string> items();
  static void show(std::vector<std::string> items);
  static void hide();

  // Gives the view a long-press recogniser that shows the menu. The press
  // begins only when shouldBegin agrees; the menu asks canPerform per action.
  static void attach(View& view, std::function<bool(const std::string&)> canPerform,
                     std::function<bool(GestureRecognizer&)> shouldBegin);
  // The same for a text input that answers canPerformAction and
  // gestureRecognizerShouldBegin itself.
  template <class Input>
  static void attachToInput(Input& input) {
    std::weak_ptr<Input> weak = std::static_pointer_cast<Input>(input.sharedView());
    attach(
        input,
        [weak](const std::string& action) {
          auto self = weak.lock();
          return self && self->canPerformAction(action, self.get());
        },
        [weak](GestureRecognizer& r) {
          auto self = weak.lock();
          return self && self->gestureRecognizerShouldBegin(r);
        });
  }
};

}  // namespace qf::uikit
