/*
 * Builds a dimmed overlay whose white bottom panel offers partner logins in one row. The
 * registered layout makes a button and a label for the whole partner table; awakeFromNib styles
 * them, and layoutThirdPartyLogin keeps those that activeThirdLoginKeys returns. The kept widgets
 * move from allButtons and allLabels into bindDic_ and labelBindDic_, which the placing steps read
 * in keyArray_ order. A tap on a partner hands its key to thirdActionBlock and closes the overlay;
 * a tap on the close mark or the dimmed area just closes it.
 */
#include "accountkit/ui/login/RQASIntegratedThirdPartyEntranceView.h"

#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::accountkit::ui {
namespace {

// The key names the partner's button in allButtons and is what thirdActionBlock receives. The
// label is a source text that awakeFromNib passes through RQAS_kitText, and the image names a kit
// picture.
struct Partner {
  const char* key;
  const char* label;
  const char* image;
};

// In display order within each region.
constexpr Partner kPartners[] = {
    {kThirdLoginSuperID, "刷脸", "third_superid"},     {kThirdLoginQQ, "QQ", "third_qq"},
    {kThirdLoginWechat, "微信", "third_wechat"},        {kThirdLoginWeibo, "微博", "third_weibo"},
    {kThirdLoginFacebook, "Facebook", "third_facebook"}, {kThirdLoginTwitter, "Twitter", "third_twitter"},
    {kThirdLoginGoogle, "Google+", "third_google"},
};

// Measured up from the bottom of the screen. Buttons start at 67 and labels at 122, which leaves
// 48 for the label's height.
constexpr double kMainViewHeight = 170;

}  // namespace

// The region picks the set: exactly "CN" gets the first four, any other value the last three, so
// at most four keys come back. A fifth would need its own case in setHorizonConstraint. A returned
// key must also have a row in kPartners, or the lookup in configConstraintBindDic throws.
std::vector<std::string> RQASIntegratedThirdPartyEntranceView::activeThirdLoginKeys() {
  auto& manager = RQASUserManager::defaultUserManager();
  auto keys = manager.partnerKeys();
  std::vector<std::string> out;
  if (manager.region() == "CN") {
    if (keys.superIDAppId) out.emplace_back(kThirdLoginSuperID);
    if (keys.qqAppKey) out.emplace_back(kThirdLoginQQ);
    // WeChat needs its app on the device as well as a registered key, so its button is absent
    // where the app is not installed.
    if (keys.wechatAppKey && RQASUserManager::isWechatAppInstalled()) out.emplace_back(kThirdLoginWechat);
    if (keys.weiboAppKey) out.emplace_back(kThirdLoginWeibo);
  } else {
    if (keys.facebookAppID) out.emplace_back(kThirdLoginFacebook);
    if (keys.twitterConsumerKey) out.emplace_back(kThirdLoginTwitter);
    if (keys.googleClientID) out.emplace_back(kThirdLoginGoogle);
  }
  return out;
}

void RQASIntegratedThirdPartyEntranceView::registerLayout() {
  // The closure runs at load time, not at registration, so a new panel uses the screen size and
  // partner list of that moment.
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    auto panel = std::make_shared<RQASIntegratedThirdPartyEntranceView>();
    uikit::Rect screen = uikit::Screen::bounds();
    double w = screen.size.width;
    panel->setFrame(screen);
    panel->mainView = std::make_shared<uikit::View>(uikit::Rect{0, screen.size.height - kMainViewHeight, w, kMainViewHeight});
    panel->addSubview(panel->mainView);
    panel->tipLabel = std::make_shared<uikit::Label>(uikit::Rect{0, 18, w, 18});
    panel->tipLabel->font = uikit::Font::system(14);
    panel->tipLabel->textAlignment = uikit::TextAlignment::Center;
    panel->mainView->addSubview(panel->tipLabel);
    panel->cancelImageView = std::make_shared<uikit::ImageView>(uikit::Rect{w - 34, 14, 20, 20});
    panel->cancelImageView->setImage(RQAS_imageNamed("third_close"));
    panel->cancelImageView->accessibilityIdentifier = "third_close";
    panel->mainView->addSubview(panel->cancelImageView);
    panel->separateLineView = std::make_shared<uikit::View>(uikit::Rect{15, 48, w - 30, 0.5});
    panel->mainView->addSubview(panel->separateLineView);
    for (const auto& p : kPartners) {
      auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, kButtonSize, kButtonSize});
      button->setImage(RQAS_imageNamed(p.image), uikit::Normal);
      button->accessibilityIdentifier = p.key;
      // The panel owns the button, so a shared pointer in the button's action would form a cycle
      // and keep a closed panel alive.
      std::weak_ptr<RQASIntegratedThirdPartyEntranceView> weak = panel;
      std::string key = p.key;
      button->addAction([weak, key](uikit::Control&) { if (auto s = weak.lock()) s->partnerAction(key); },
                        uikit::TouchUpInside);
      panel->mainView->addSubview(button);
      panel->allButtons[p.key] = button;
      auto label = std::make_shared<uikit::Label>();
      label->font = uikit::Font::system(12);
      label->textAlignment = uikit::TextAlignment::Center;
      panel->mainView->addSubview(label);
      panel->allLabels[std::string(p.key) + "_Label"] = label;
    }
    // Called by hand once the subviews and maps are filled, because it uses them without null
    // checks.
    panel->awakeFromNib();
    uikit::LayoutLoad load;
    load.topLevelObjects.push_back(panel);
    return load;
  });
}

std::shared_ptr<RQASIntegratedThirdPartyEntranceView> RQASIntegratedThirdPartyEntranceView::instanceWithNib() {
  // The layout is registered on first use. The cast below gives null when the first loaded object
  // is of another type.
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
  return std::dynamic_pointer_cast<RQASIntegratedThirdPartyEntranceView>(uikit::LayoutResources::load(kLayoutName).first());
}

std::shared_ptr<uikit::Button> RQASIntegratedThirdPartyEntranceView::buttonFor(const std::string& key) const {
  auto it = bindDic_.find(key);
  return it == bindDic_.end() ? nullptr : it->second;
}

std::shared_ptr<uikit::Label> RQASIntegratedThirdPartyEntranceView::labelFor(const std::string& key) const {
  auto it = labelBindDic_.find(key + "_Label");
  return it == labelBindDic_.end() ? nullptr : it->second;
}

// Works once per panel: it ends in layoutThirdPartyLogin, which empties allLabels, so a second run
// would find null labels in its loop.
void RQASIntegratedThirdPartyEntranceView::awakeFromNib() {
  backgroundColor = uikit::Color{0, 0, 0, 0.5};
  mainView->backgroundColor = uikit::Color{1, 1, 1, 1};
  tipLabel->textColor = RQAS_colorWithRGBHex(0x909090);
  tipLabel->setText(RQAS_kitText("请选择登录方式"));
  separateLineView->backgroundColor = RQAS_colorWithRGBHex(0xDEDEDE);
  for (const auto& p : kPartners) {
    auto& label = allLabels[std::string(p.key) + "_Label"];
    label->textColor = RQAS_colorWithRGBHex(0x909090);
    label->setText(RQAS_kitText(p.label));
  }
  cancelImageView->userInteractionEnabled = true;
  std::weak_ptr<RQASIntegratedThirdPartyEntranceView> weak =
      std::static_pointer_cast<RQASIntegratedThirdPartyEntranceView>(sharedView());
  // Three recognizers share one handler, and singleTap tells them apart by the view they sit on.
  for (const auto& target : {std::static_pointer_cast<uikit::View>(cancelImageView), mainView, sharedView()}) {
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer& g) { if (auto s = weak.lock()) s->singleTap(g); });
    target->addGestureRecognizer(tap);
  }
  layoutThirdPartyLogin();
}

// The block runs while the panel is still in its superview, and the panel closes even when no
// block is set.
void RQASIntegratedThirdPartyEntranceView::partnerAction(const std::string& key) {
  // The panel stays alive while the opener's action runs.
  auto keep = sharedView();
  if (thirdActionBlock) thirdActionBlock(key);
  removeFromSuperview();
}

void RQASIntegratedThirdPartyEntranceView::singleTap(uikit::GestureRecognizer& recognizer) {
  auto view = recognizer.view();
  if (view == cancelImageView) {
    removeFromSuperview();
    return;
  }
  // A tap reported by the white panel's own recognizer ends here.
  if (view.get() != this) return;
  // Every recognizer above a touch sees it, so the panel's own one also hears
  // taps inside the white panel; only the dimmed area closes it.
  if (mainView && mainView->frame().contains(recognizer.locationIn(this))) return;
  removeFromSuperview();
}

// The order matters: widgets are detached before the listed ones return, and the vertical step
// sizes the labels before the horizontal step centres them by width.
void RQASIntegratedThirdPartyEntranceView::layoutThirdPartyLogin() {
  restoreThirdLogin();
  keyArray_ = activeThirdLoginKeys();
  configConstraintBindDic();
  setVerticalConstraint();
  setHorizonConstraint();
}

void RQASIntegratedThirdPartyEntranceView::restoreThirdLogin() {
  for (auto& [key, button] : allButtons) button->removeFromSuperview();
  for (auto& [key, label] : allLabels) label->removeFromSuperview();
}

void RQASIntegratedThirdPartyEntranceView::configConstraintBindDic() {
  for (const auto& key : keyArray_) {
    auto button = allButtons.at(key);
    auto label = allLabels.at(key + "_Label");
    mainView->addSubview(button);
    mainView->addSubview(label);
    bindDic_[key] = button;
    labelBindDic_[key + "_Label"] = label;
  }
  // Only the listed partners stay; the others go with their last owner.
  allButtons.clear();
  allLabels.clear();
}

// Labels land at 67 + 47 + 8 = 122. The x values set here are provisional; setHorizonConstraint
// replaces them and keeps y and size.
void RQASIntegratedThirdPartyEntranceView::setVerticalConstraint() {
  for (const auto& key : keyArray_) {
    auto button = bindDic_.at(key);
    auto label = labelBindDic_.at(key + "_Label");
    button->setFrame({button->frame().origin.x, 67, kButtonSize, kButtonSize});
    label->sizeToFit();
    uikit::Size size = label->frame().size;
    label->setFrame({button->frame().midX() - size.width / 2, button->frame().maxY() + 8, size.width, size.height});
  }
}

void RQASIntegratedThirdPartyEntranceView::setHorizonConstraint() {
  double w = uikit::Screen::width();
  double inner = 0, outer = 0;
  // The outer margin is half of what the 47-wide buttons and the gaps between them leave over.
  // With two partners on a 320-wide screen it is (320 - 90 - 94) / 2 = 68, so the buttons start at
  // 68 and 205 and the last ends at 252, again 68 from the edge.
  switch (keyArray_.size()) {
    case 1: outer = (w - 47) / 2; break;
    case 2: inner = 90; outer = (w - 90 - 94) / 2; break;
    case 3: inner = 50; outer = (w - 100 - 141) / 2; break;
    case 4: inner = 35; outer = (w - 105 - 188) / 2; break;
    // Reached with no partners, when there is nothing to place.
    default: return;
  }
  double x = outer;
  for (const auto& key : keyArray_) {
    auto button = bindDic_.at(key);
    auto label = labelBindDic_.at(key + "_Label");
    button->setFrame({x, button->frame().origin.y, kButtonSize, kButtonSize});
    uikit::Size size = label->frame().size;
    label->setFrame({button->frame().midX() - size.width / 2, label->frame().origin.y, size.width, size.height});
    x += kButtonSize + inner;
  }
}

}  // namespace qf::accountkit::ui
