/*
 * Ends the order flow with a sentence that contains a link and with a button below it. viewDidLoad
 * creates both views, then coretext fills the sentence and marks the link in it. A tap on the link
 * comes back through coreLabel and is routed to the experience page, while the button pops to the
 * root.
 */
#include "features/wealth/ZQRExperienceResultViewController.h"

#include <cstdio>

#include "features/wealth/ExperienceText.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Rect;
namespace text = experience_text;

[[maybe_unused]] const bool registeredZQRExperienceResultViewController =
    platform::ClassRegistry::shared().registerType<ZQRExperienceResultViewController, uikit::ViewController>(
        "ZQRExperienceResultViewController", "ZQRBaseViewController");

const Color kLinkColor = Color::rgb(244, 93, 74);

}  // namespace

void ZQRExperienceResultViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  auto self = std::static_pointer_cast<ZQRExperienceResultViewController>(sharedController());
  coreTextLable = ui::ZQRSImplifyTextLink::initWithFrame(Rect{16, 180, w - 32, 40});
  view()->addSubview(coreTextLable);
  statuBtn = std::make_shared<ui::ZQRButton>(Rect{16, 250, w - 32, 44});
  statuBtn->buttonType_blue();
  statuBtn->setTitle("完成");
  std::weak_ptr<ZQRExperienceResultViewController> weak = self;
  statuBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->showStatuNexBtnClick();
      },
      uikit::TouchUpInside);
  view()->addSubview(statuBtn);
  coretext();
  configNavTitle(text::localized("experience_invest_title"));
  setStatusLight(false);
  // An empty left item: the page offers no way back.
  hideBackBtn();
  navigationItem().leftBarButtonItems.clear();
}

void ZQRExperienceResultViewController::viewDidAppear(bool animated) {
  ZQRBaseViewController::viewDidAppear(animated);
  // Hiding the back button does not stop the edge swipe, so the gesture is switched off as well.
  // Outside a navigation controller there is nothing to switch off.
  if (auto nav = navigationController(); nav && nav->interactivePopGestureRecognizer())
    nav->interactivePopGestureRecognizer()->enabled = false;
}

// Needs coreTextLable, whose font and colour become the base attributes. If the highlight is empty
// or does not occur in the body, the sentence is shown without a link.
void ZQRExperienceResultViewController::coretext() {
  const std::string body = text::localized("experience_invest_result_text");
  const std::string highlight = text::localized("experience_invest_result_highlight");
  uikit::TextAttributes base;
  base.font = coreTextLable->font;
  base.color = coreTextLable->textColor;
  uikit::AttributedString attributed(body, base);
  std::vector<std::string> links;
  if (auto at = body.find(highlight); !highlight.empty() && at != std::string::npos) {
    // find counts bytes, but text ranges count UTF-16 units. Behind four Chinese characters of
    // three UTF-8 bytes each, at is 12 and location 4; a highlight of two such characters then
    // gives the range {4, 2}.
    const size_t location = uikit::utf16::length(body.substr(0, at));
    const size_t length = uikit::utf16::length(highlight);
    uikit::TextAttributes link;
    link.color = kLinkColor;
    link.underline = true;
    link.custom["strokeColor"] = "244,93,74";
    attributed.addAttributes({location, length}, link);
    // Two 64-bit numbers have at most 20 digits each; with braces, comma, space and terminator
    // that makes 45 bytes, so 64 are enough.
    char range[64];
    std::snprintf(range, sizeof range, "{%zu, %zu}", location, length);
    links.emplace_back(range);
  }
  coreTextLable->hightlightColor = kLinkColor;
  coreTextLable->delegate = std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(
      std::static_pointer_cast<ZQRExperienceResultViewController>(sharedController()));
  coreTextLable->matchAttributedString(attributed, links);
  auto frame = coreTextLable->frame();
  coreTextLable->setFrame({frame.origin.x, frame.origin.y, coreTextLable->miniWidth(), frame.size.height});
}

// The sentence has at most one link, so its text and range are not needed. The refresh value must
// be the string "true", which the experience page compares with before it fetches again.
void ZQRExperienceResultViewController::coreLabel(ui::ZQRSImplifyTextLink& label, const std::string&, uikit::TextRange) {
  if (&label != coreTextLable.get()) return;
  shell::ZQBusMediator::shared().routeURL(
      kExperienceRoute, shell::RouteRule{{shell::kZQRouteHiddenKey, 1}, {shell::ZQRouteNavigationIndex, 2}},
      shell::RouteParams{{"refresh", std::string("true")}});
}

void ZQRExperienceResultViewController::showStatuNexBtnClick() {
  if (auto nav = navigationController()) nav->popToRoot(true);
}

}  // namespace qf::wealth
