/*
 * Puts views into a controller's navigation item and routes taps on the default back and help
 * buttons. A view passes through leftItemsFor or rightItemsFor, which align it and pair it with a
 * spacer, and the pair replaces the bar items of that side. A tap goes from the button's closure
 * to the matching action function, which asks the controller for ZQRNavigationActions and
 * otherwise falls back to plain behaviour. Nothing is stored here; the state lives in the
 * navigation item.
 */
#include "shell/pages/UIViewControllerNavigation.h"

#include <string>

#include "platform/runtime/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "ui/categories/UIButtonNew.h"

namespace qf::shell::navigation {
namespace {

bool beforeVersion7() {
  try {
    // stod stops at the second dot, so "6.1.3" reads as 6.1 and counts as before 7. It throws on
    // text with no leading number, and such a version is treated as 7 or later.
    return std::stod(platform::Device::current().systemVersion) < 7;
  } catch (...) {
    return false;
  }
}

void align(const std::shared_ptr<uikit::View>& view, uikit::ContentHorizontalAlignment alignment) {
  if (auto button = std::dynamic_pointer_cast<uikit::Button>(view)) button->contentHorizontalAlignment = alignment;
}

}  // namespace

double leftSpacerWidth() { return beforeVersion7() ? 5 : -6; }
double rightSpacerWidth() { return beforeVersion7() ? 5 : -5; }

std::vector<std::shared_ptr<uikit::BarButtonItem>> leftItemsFor(const std::shared_ptr<uikit::View>& view) {
  align(view, uikit::ContentHorizontalAlignment::Left);
  return {uikit::BarButtonItem::fixedSpace(leftSpacerWidth()), uikit::BarButtonItem::withCustomView(view)};
}

std::vector<std::shared_ptr<uikit::BarButtonItem>> rightItemsFor(const std::shared_ptr<uikit::View>& view) {
  align(view, uikit::ContentHorizontalAlignment::Right);
  return {uikit::BarButtonItem::fixedSpace(rightSpacerWidth()), uikit::BarButtonItem::withCustomView(view)};
}

std::shared_ptr<uikit::Button> setNavigationBackButtonDefault(const std::shared_ptr<uikit::ViewController>& vc) {
  // The page's navigation item holds the button and the button holds this closure, so a strong
  // pointer here would form a cycle and keep the page alive.
  std::weak_ptr<uikit::ViewController> weak = vc;
  auto button = uikit::newBackArrowNavButton([weak](uikit::Control& sender) {
    if (auto page = weak.lock()) navigationBackButtonAction(page, &sender);
  });
  setNavigationBackButton(vc, button);
  return button;
}

std::shared_ptr<uikit::Button> setNavigationHelpButtonDefault(const std::shared_ptr<uikit::ViewController>& vc) {
  std::weak_ptr<uikit::ViewController> weak = vc;
  auto button = uikit::newHelpButton([weak](uikit::Control& sender) {
    if (auto page = weak.lock()) navigationHelpButtonAction(page, &sender);
  });
  setNavigationRightView(vc, button);
  return button;
}

void setNavigationBackButton(const std::shared_ptr<uikit::ViewController>& vc,
                             const std::shared_ptr<uikit::View>& view) {
  setNavigationLeftView(vc, view);
}

void navigationBackButtonAction(const std::shared_ptr<uikit::ViewController>& vc, uikit::Control* sender) {
  if (!vc) return;
  // A controller that implements the interface decides alone; the stack check below is not applied
  // to it.
  if (auto actions = std::dynamic_pointer_cast<ZQRNavigationActions>(vc))
    return actions->navigationBackButtonAction(sender);
  auto nav = vc->navigationController();
  if (nav && nav->viewControllers().size() > 1) nav->pop(true);
}

void navigationHelpButtonAction(const std::shared_ptr<uikit::ViewController>& vc, uikit::Control* sender) {
  if (auto actions = std::dynamic_pointer_cast<ZQRNavigationActions>(vc)) actions->navigationHelpButtonAction(sender);
}

void setNavigationLeftView(const std::shared_ptr<uikit::ViewController>& vc, const std::shared_ptr<uikit::View>& view) {
  // A null view leaves the present items in place; it does not clear them.
  if (!vc || !view) return;
  vc->navigationItem().leftBarButtonItems = leftItemsFor(view);
}

void setNavigationRightView(const std::shared_ptr<uikit::ViewController>& vc,
                            const std::shared_ptr<uikit::View>& view) {
  if (!vc || !view) return;
  vc->navigationItem().rightBarButtonItems = rightItemsFor(view);
}

void setNavigationRightViews(const std::shared_ptr<uikit::ViewController>& vc,
                             const std::vector<std::shared_ptr<uikit::View>>& views) {
  if (!vc || views.size() != 2 || !views[0] || !views[1]) return;
  auto container = std::make_shared<uikit::View>(uikit::Rect{0, 0, 100, 44});
  container->backgroundColor = uikit::Color::clear();
  container->setClipsToBounds(true);
  const auto first = views[0]->frame(), second = views[1]->frame();
  // With a second view 22 wide and 20 high, y is (44 - 20) / 2 = 12 and secondX is 100 - 22 = 78.
  // A first view 30 wide then starts at 78 - 30 = 48, touching the second. Widths adding up to
  // more than 100 push the first view past the left edge, where the container clips it.
  const double y = (44 - second.height()) / 2;
  const double secondX = 100 - second.width();
  views[1]->setFrame({secondX, y, second.width(), second.height()});
  views[0]->setFrame({secondX - first.width(), y, first.width(), first.height()});
  container->addSubview(views[0]);
  container->addSubview(views[1]);
  setNavigationRightView(vc, container);
}

// Unlike the left and right setters, this one stores a null view too, which removes the title view
// set before.
void setNavigationTitleView(const std::shared_ptr<uikit::ViewController>& vc,
                            const std::shared_ptr<uikit::View>& view) {
  if (vc) vc->navigationItem().titleView = view;
}

}  // namespace qf::shell::navigation
