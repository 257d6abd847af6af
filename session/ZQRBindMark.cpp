/*
 * Shows a tick box and the agreement text under a form and opens the agreement pages. configAgree
 * adds both controls to the caller's parent view, not to this view, and their callbacks hold this
 * object weakly, so the owner must keep the ZQRBindMark itself or taps do nothing. Ticks go out
 * through block_, and a tapped title goes to openAgreement, which pushes a web page on the
 * navigation controller given to configAgree.
 */
#include "session/ZQRBindMark.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/WebContainer.h"
#include "shell/services/ZQRConstant.h"
#include "ui/RichLabel.h"

namespace qf::session {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<ZQRBindMark> ZQRBindMark::initWithBlock(std::function<void(bool)> block) {
  auto view = std::make_shared<ZQRBindMark>();
  view->block_ = std::move(block);
  return view;
}

// Reads as not ticked until configAgree has made the box.
bool ZQRBindMark::ticked() const { return mark && mark->selected(); }

double ZQRBindMark::configAgree(const std::shared_ptr<uikit::View>& parent, double off,
                                const std::shared_ptr<uikit::NavigationController>& nav) {
  nav_ = nav;
  mark = std::make_shared<uikit::Button>(Rect{5, off + 5, 30, 30});
  mark->setImage(uikit::Image::named("wealth-check"), uikit::Selected);
  mark->setImage(uikit::Image::named("wealth-uncheck"));
  mark->setSelected(true);
  mark->accessibilityLabel = "同意协议";
  std::weak_ptr<ZQRBindMark> weak = std::static_pointer_cast<ZQRBindMark>(sharedView());
  mark->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->markClick();
      },
      uikit::TouchUpInside);
  parent->addSubview(mark);

  const double x = mark->frame().maxX();
  // Fills the rest of the line: on a screen 320 wide, x is 35 and the width 320 - 35 - 2 = 283.
  // The frame ends at off + 5 + 4 + 40 = off + 49.
  label = ui::RichLabel::initWithFrame(Rect{x, mark->frame().origin.y + 4, uikit::Screen::width() - x - 2, 40});
  label->numberOfLines = 2;
  label->font = uikit::Font::system(12);
  label->textColor = Color::rgb(51, 51, 51);
  const std::string platformTitle = std::string("《") + kPlatformTitle + "》";
  const std::string payTitle = std::string("《") + kPayTitle + "》";
  uikit::TextAttributes base;
  base.color = Color::rgb(51, 51, 51);
  base.font = uikit::Font::system(12);
  base.custom["lineSpacing"] = "5";
  label->setAttributedText(uikit::AttributedString(
      "本人同意" + platformTitle + "及" + payTitle + "，且已理解上述内容，并承担相关风险", base));
  // A tapped title is reported by its place in this list, so the order must match openAgreement,
  // where 0 is the platform agreement.
  label->openTapOnTexts({platformTitle, payTitle}, [weak](int index) {
    if (auto self = weak.lock()) self->openAgreement(index);
  });
  parent->addSubview(label);
  return label->frame().maxY();
}

void ZQRBindMark::markClick() {
  mark->setSelected(!mark->selected());
  // The block hears of changes only; the tick set in configAgree is not reported.
  if (block_) block_(mark->selected());
}

void ZQRBindMark::openAgreement(int index) {
  auto nav = nav_.lock();
  if (!nav) return;
  const std::string base = shell::ZQRConstant::share()->h5_server_base_URL();
  const bool platform = index == 0;
  const std::string url = base + (platform ? "/mquplatform/usercenter/protocolUser.html"
                                           : "/mquplatform/usercenter/protocolSales.html");
  auto page = webContainer()->createWebViewWithUrl(url, platform ? kPlatformTitle : kPayTitle);
  // Without a web container no page is made, and the tap has no effect.
  if (page) nav->push(page, true);
}

}  // namespace qf::session
