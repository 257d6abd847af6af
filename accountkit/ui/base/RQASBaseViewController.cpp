/*
 * Builds a screen from its layout and gives it its navigation bar, its close or back button and
 * its way out. initWithNib has to run before the view loads, because loadView takes the root view
 * from the `layout_` it fills. viewDidLoad then decides between closing and going back, and wires
 * the button to dismissSelf or popSelf. Later layout passes are announced through the notification
 * center, which is how a keyboard adapter learns its owner's resting positions.
 */
#include "accountkit/ui/base/RQASBaseViewController.h"

#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace qf::accountkit::ui {

void RQASBaseViewController::failedToBuild(const std::string& className) {
  RQASToastView::showWithMessage(className + " 构造失败", RQASToastTypeError);
}

// With a null `from` nothing is presented, though presentViewControllerFrom still returns the
// screen to its caller.
void RQASBaseViewController::presentInNewNavigation(const std::shared_ptr<uikit::ViewController>& screen,
                                                    uikit::ViewController* from) {
  auto nav = RQASBaseNavigationController::make(screen);
  if (from) from->present(nav, true);
}

void RQASBaseViewController::associate(std::shared_ptr<void> object) {
  if (object) associated_.push_back(std::move(object));
}

void RQASBaseViewController::dissociate(const void* object) {
  // Entries are matched by address, and one call drops every entry for the object, even if it was
  // associated more than once.
  std::erase_if(associated_, [object](const std::shared_ptr<void>& held) { return held.get() == object; });
}

bool RQASBaseViewController::initWithNib() {
  std::string name = nibName();
  // A missing layout counts as success: `layout_` stays empty and loadView falls back to the plain
  // view of the base class.
  if (!uikit::LayoutResources::hasLayout(name)) return true;
  layout_ = uikit::LayoutResources::load(name, sharedController());
  // A registered layout that yields nothing is the one failure here; the header's builders turn it
  // into the toast and nil.
  return !layout_.empty();
}

void RQASBaseViewController::loadView() {
  if (auto root = layout_.first()) {
    setView(root);
    return;
  }
  ViewController::loadView();
}

void RQASBaseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto nav = navigationController();
  if (nav) {
    auto& bar = nav->navigationBar();
    bar->shadowImage = RQAS_imageWithColor(uikit::Color{0, 0, 0, 0}, {1, 1});
    bar->setBackgroundImage(RQAS_imageWithColor(RQAS_colorWithRGBHex(0xF8F8F8), {1, 1}));
    if (auto& pop = nav->interactivePopGestureRecognizer())
      pop->setDelegate(std::static_pointer_cast<RQASBaseViewController>(sharedController()));
  }
  // Decided once, when the view loads, and captured by value in the button's action. A screen must
  // therefore already be in its navigation's stack at that point, or it is judged by whatever the
  // stack holds then.
  bool root = !nav || (!nav->viewControllers().empty() && nav->viewControllers().front().get() == this);
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 20, 20});
  std::string image = root ? "nav_dismiss_button" : "nav_back_button";
  button->setImage(RQAS_imageNamed(image), uikit::Normal);
  button->setImage(RQAS_imageNamed(image + "_selected"), uikit::Selected);
  button->setTitleColor(uikit::Color{0, 0, 0, 1}, uikit::Normal);
  button->accessibilityIdentifier = image;
  // The screen's navigation item ends up holding the button, so a strong capture in the action
  // would make a cycle and keep the screen alive.
  std::weak_ptr<RQASBaseViewController> weak = std::static_pointer_cast<RQASBaseViewController>(sharedController());
  button->addAction(
      [weak, root](uikit::Control&) {
        auto self = weak.lock();
        if (!self) return;
        if (root) {
          self->dismissSelf();
        } else {
          self->popSelf();
        }
      },
      uikit::TouchUpInside);
  auto item = uikit::BarButtonItem::withCustomView(button);
  if (root) {
    navigationItem().setRightBarButtonItem(item);
  } else {
    navigationItem().setLeftBarButtonItem(item);
  }
}

void RQASBaseViewController::dismissSelf() {
  // Inside a navigation it is the navigation that presentInNewNavigation presented, so the
  // dismissal goes to it and not to this screen.
  if (auto nav = navigationController()) {
    nav->dismiss(true, completion);
  } else {
    dismiss(true, completion);
  }
}

void RQASBaseViewController::makeNavigationBarTransparent(bool withShadow) {
  auto nav = navigationController();
  if (!nav) return;
  auto clear = RQAS_imageWithColor(uikit::Color{0, 0, 0, 0}, {1, 1});
  if (withShadow) nav->navigationBar()->shadowImage = clear;
  nav->navigationBar()->setBackgroundImage(clear);
}

void RQASBaseViewController::popSelf() {
  if (auto nav = navigationController()) nav->pop(true);
}

void RQASBaseViewController::resignAllTextResponder(const uikit::View& view) {
  // The given view itself is not tested, just what lies below it. The recursion also enters the
  // text views it has just resigned, and it ends at views without subviews.
  for (const auto& sub : view.subviews()) {
    if (dynamic_cast<uikit::TextField*>(sub.get()) || dynamic_cast<uikit::TextView*>(sub.get()))
      sub->resignFirstResponder();
    resignAllTextResponder(*sub);
  }
}

void RQASBaseViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Tested first so that a screen whose view was never loaded is not made to load it merely to put
  // the keyboard away.
  if (isViewLoaded()) resignAllTextResponder(*view());
}

void RQASBaseViewController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  // The raw `this` goes along as sender so that an observer can tell screens apart by address, as
  // RQASKeyboardAdapter does with its owner.
  platform::NotificationCenter::defaultCenter().post(kRQASViewDidLayoutSubviewsNotification, sharedController(), nullptr, this);
}

}  // namespace qf::accountkit::ui
