/*
 * Makes a small right-aligned link label that opens the supported-banks page on a tap. The page is
 * created by its registered name, so this code does not depend on its class, and a tap does
 * nothing when the page or the navigation controller is gone.
 */
#include "features/cards/base/CardLimitLab.h"

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::cards {

std::shared_ptr<CardLimitLab> CardLimitLab::initWithOff(double y,
                                                        const std::shared_ptr<uikit::NavigationController>& nav) {
  // Leaves 16 free at the right: on a screen 375 wide the label runs from 279 to 359.
  auto label = std::make_shared<CardLimitLab>(uikit::Rect{uikit::Screen::width() - 16 - 80, y, 80, 16.5});
  label->nav_ = nav;
  label->font = uikit::Font::system(11);
  label->textColor = uikit::Color::rgb(37, 145, 255);
  label->textAlignment = uikit::TextAlignment::Right;
  label->setText("查看支持银行");
  label->userInteractionEnabled = true;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<CardLimitLab> weak = label;
  tap->addAction([weak](uikit::GestureRecognizer& g) {
    auto self = weak.lock();
    // Only the end of the gesture counts, so other reported states cannot push the page.
    if (self && g.state() == uikit::GestureRecognizer::State::Ended) self->tapAction();
  });
  label->addGestureRecognizer(tap);
  return label;
}

void CardLimitLab::tapAction() {
  auto nav = nav_.lock();
  if (!nav) return;
  // Until the supported-banks page is part of the app there is nothing to show.
  auto page = platform::ClassRegistry::shared().create<uikit::ViewController>(kBanksPageName);
  if (page) nav->push(page, true);
}

}  // namespace qf::cards
