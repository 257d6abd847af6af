/*
 * Keeps one process-wide menu state and lets a long press on a view fill it. When the recogniser's
 * delegate check agrees and the press reaches Began, its action filters the standard actions and
 * passes the rest to show(), which replaces whatever was listed before.
 */
#include "platform/ui/EditMenu.h"

#include <memory>

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/View.h"

namespace qf::uikit {

namespace {

struct MenuState {
  bool visible = false;
  std::vector<std::string> items;
};

MenuState& menu() {
  static MenuState m;
  return m;
}

class EditMenuRecognizer : public LongPressGestureRecognizer, public GestureRecognizer::Delegate {
 public:
  std::string className() const override { return "EditMenuRecognizer"; }
  // Without a shouldBegin callback, each press may begin.
  bool gestureRecognizerShouldBegin(GestureRecognizer& r) override { return !shouldBegin || shouldBegin(r); }
  std::function<bool(const std::string&)> canPerform;
  std::function<bool(GestureRecognizer&)> shouldBegin;
};

}  // namespace

const std::vector<std::string>& EditMenu::standardActions() {
  static const std::vector<std::string> actions{"cut:", "copy:", "paste:", "select:", "selectAll:"};
  return actions;
}

bool EditMenu::isVisible() { return menu().visible; }

std::vector<std::string> EditMenu::items() { return menu().items; }

void EditMenu::show(std::vector<std::string> items) {
  // Must read the list before the next line moves it away.
  menu().visible = !items.empty();
  menu().items = std::move(items);
}

void EditMenu::hide() { menu() = {}; }

void EditMenu::attach(View& view, std::function<bool(const std::string&)> canPerform,
                      std::function<bool(GestureRecognizer&)> shouldBegin) {
  auto recognizer = std::make_shared<EditMenuRecognizer>();
  recognizer->canPerform = std::move(canPerform);
  recognizer->shouldBegin = std::move(shouldBegin);
  // The recogniser is its own delegate; the base class holds it weakly, so this makes no ownership
  // cycle.
  recognizer->setDelegate(std::shared_ptr<GestureRecognizer::Delegate>(recognizer, recognizer.get()));
  // The recogniser belongs to the view, so it may call back through it.
  EditMenuRecognizer* raw = recognizer.get();
  // The action is stored inside the recogniser, so capturing a shared_ptr here would keep it alive
  // for good. Later states of the same press are ignored, which builds the menu once per press.
  recognizer->addAction([raw](GestureRecognizer& r) {
    if (r.state() != GestureRecognizer::State::Began) return;
    std::vector<std::string> offered;
    for (const auto& action : standardActions()) {
      if (!raw->canPerform || raw->canPerform(action)) offered.push_back(action);
    }
    show(std::move(offered));
  });
  view.addGestureRecognizer(recognizer);
}

}  // namespace qf::uikit
