/*
 * Builds a full-screen guide page with a background picture, a close button, a login button and
 * two lines of text. The factory constructs the view and then fills it from the frame's size, so
 * positions are worked out once and do not follow a later resize. Taps go to buttonClickBlock as
 * an index, and the view stays up until its owner removes it.
 */
#include "accountkit/ui/login/RQASLoginGuideView.h"

#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/ui/base/RQASHelpers.h"

namespace qf::accountkit::ui {

// Two steps are needed because pInitSubViews calls sharedView, which needs the object to be owned
// by a shared pointer already. A guide made with the constructor alone has no content.
std::shared_ptr<RQASLoginGuideView> RQASLoginGuideView::initWithFrame(uikit::Rect frame) {
  auto guide = std::make_shared<RQASLoginGuideView>(frame);
  guide->pInitSubViews();
  return guide;
}

RQASLoginGuideView::RQASLoginGuideView(uikit::Rect frame) : uikit::View(frame) {
  // A clear, non-opaque view lets the screen behind show wherever the background picture does not
  // cover it.
  backgroundColor = uikit::Color{0, 0, 0, 0};
  opaque = false;
}

void RQASLoginGuideView::pInitSubViews() {
  double w = frame().width(), h = frame().height();
  uikit::Point middle{w / 2, h / 2};

  backgroundView = std::make_shared<uikit::ImageView>(bounds());
  backgroundView->setImage(RQAS_imageNamed("RQASLoginGuideBackground"));
  addSubview(backgroundView);

  // The square reaches past the right edge so the mark sits near the corner.
  closeButton = std::make_shared<uikit::Button>(uikit::Rect{w - 10 - 20, 32, 40, 40});
  closeButton->setTitleColor(RQAS_colorWithRGBHex(0x02E1F2), uikit::Normal);
  closeButton->accessibilityIdentifier = "guide_close";
  // The guide owns both buttons, so their actions hold it weakly to avoid an ownership cycle.
  std::weak_ptr<RQASLoginGuideView> weak = std::static_pointer_cast<RQASLoginGuideView>(sharedView());
  closeButton->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->onCloseButtonClicked(); },
                         uikit::TouchUpInside);
  addSubview(closeButton);

  loginButton = std::make_shared<uikit::Button>();
  loginButton->setTitle(RQAS_kitText("合作方登录"), uikit::Normal);
  loginButton->titleLabel()->font = uikit::Font::system(15);
  auto background = RQAS_imageNamed("RQASLoginGuideLoginButton");
  loginButton->setBackgroundImage(background, uikit::Normal);
  loginButton->sizeToFit();
  if (background) {
    // Sized from the plain picture first, then given a stretchable one. The copy keeps the cap
    // insets off the image object that the lookup returned; the 40-point ends hold their shape
    // while the middle stretches.
    auto stretchable = std::make_shared<uikit::Image>(*background);
    stretchable->capInsets = {0, 40, 0, 40};
    loginButton->setBackgroundImage(stretchable, uikit::Normal);
  }
  loginButton->setCenter(middle);
  uikit::Rect f = loginButton->frame();
  // The bottom edge sits 10 above the guide's. Adding 24 to the width with x unchanged moves the
  // centre 12 to the right, so the next line centres the button again.
  loginButton->setFrame({f.x(), h - 10 - f.height(), f.width() + 24, f.height()});
  loginButton->setCenter({w / 2, loginButton->center().y});
  loginButton->setTitleColor(RQAS_colorWithRGBHex(0x00EDFF), uikit::Normal);
  loginButton->titleLabel()->textAlignment = uikit::TextAlignment::Center;
  loginButton->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->onLoginButtonClicked(); },
                         uikit::TouchUpInside);
  addSubview(loginButton);

  contentUpLable = std::make_shared<uikit::Label>();
  contentUpLable->setText(RQAS_kitText("刷脸登录，震撼上线"));
  contentUpLable->textAlignment = uikit::TextAlignment::Center;
  contentUpLable->textColor = uikit::Color{1, 1, 1, 1};
  contentUpLable->font = uikit::Font::system(21);
  contentUpLable->sizeToFit();
  // Centring supplies x; y is then replaced by a fixed share of the height, about 400 on a
  // 568-high guide.
  contentUpLable->setCenter(middle);
  f = contentUpLable->frame();
  contentUpLable->setFrame({f.x(), h * 0.704647676161919, f.width(), f.height()});
  addSubview(contentUpLable);

  contentDownLable = std::make_shared<uikit::Label>();
  contentDownLable->setText(RQAS_kitText("谁让我们活在一个看脸的世界"));
  contentDownLable->textAlignment = uikit::TextAlignment::Center;
  contentDownLable->textColor = uikit::Color{1, 1, 1, 1};
  contentDownLable->font = uikit::Font::system(18);
  contentDownLable->sizeToFit();
  contentDownLable->setCenter(middle);
  f = contentDownLable->frame();
  // Placed 20 below the upper line, so that line must have its final frame first.
  contentDownLable->setFrame({f.x(), contentUpLable->frame().y() + contentUpLable->frame().height() + 20, f.width(),
                              f.height()});
  addSubview(contentDownLable);
}

void RQASLoginGuideView::onCloseButtonClicked() {
  // Without a block the tap does nothing.
  if (buttonClickBlock) buttonClickBlock(0);
}

void RQASLoginGuideView::onLoginButtonClicked() {
  if (buttonClickBlock) buttonClickBlock(1);
}

}  // namespace qf::accountkit::ui
