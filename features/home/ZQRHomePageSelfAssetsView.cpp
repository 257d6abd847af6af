/*
 * Builds the header of the Home tab and keeps it in step with the session and the page's data.
 * loadFromLayout registers a builder under the layout name and loads it; the builder runs
 * buildViews and then awakeFromNib, which needs the controls made there. The page then feeds it
 * through reloadSelfAssetsWithData or loadNoDataView, and both choose the logged-in or logged-out
 * part and show or collapse the prompt strip. Taps leave through the blocks the page sets, while
 * the masking choice is kept in the user centre's eyeClose.
 */
#include "features/home/ZQRHomePageSelfAssetsView.h"

#include <mutex>

#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::home {

using uikit::Color;
using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;

namespace {

const Color kBrandBlue = Color::rgb(37, 145, 255);

uikit::LayoutLoad buildSelfAssetsView(const std::shared_ptr<uikit::Responder>&) {
  // The starting height is 20 + 30 + 100 = 150 points. The page sets another frame later, and the
  // pinned content follows it.
  auto view = std::make_shared<ZQRHomePageSelfAssetsView>(
      Rect{0, 0, uikit::Screen::width(),
           ZQRHomePageSelfAssetsView::kUnderBarHeight + ZQRHomePageSelfAssetsView::kStripHeight +
               ZQRHomePageSelfAssetsView::kFiguresHeight});
  // buildViews must come first: awakeFromNib dereferences the buttons, the total label and the
  // strip that it creates.
  view->buildViews();
  view->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects = {view};
  // Hands out the same constraint object that buildViews stored, so it can also be reached by its
  // outlet name.
  load.connect("loginBottomCons", view->loginBottomCons);
  return load;
}

bool userLoggedIn() { return session::ZQRUserInfoCenter::share()->isUserLogin(); }

// Calls `action` on the view while the view lives.
template <class Action>
std::function<void(uikit::GestureRecognizer&)> whileAlive(const std::shared_ptr<ZQRHomePageSelfAssetsView*>& self,
                                                          Action action) {
  // self_ is a member of the view, so it goes when the view goes and lock() then gives null.
  // Holding it strongly here would keep a pointer to a destroyed view.
  std::weak_ptr<ZQRHomePageSelfAssetsView*> weakSelf = self;
  return [weakSelf, action](uikit::GestureRecognizer&) {
    if (auto alive = weakSelf.lock()) action(**alive);
  };
}

}  // namespace

std::shared_ptr<ZQRHomePageSelfAssetsView> ZQRHomePageSelfAssetsView::loadFromLayout() {
  // The registration is done once for the process, and call_once also covers first calls from
  // several threads. Each call still loads the layout by name; the cast gives null if its first
  // object is of another type.
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildSelfAssetsView); });
  return std::dynamic_pointer_cast<ZQRHomePageSelfAssetsView>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRHomePageSelfAssetsView::buildViews() {
  const double w = bounds().width();
  backgroundColor = Color::white();
  // The page gives the header one of two heights; the content follows it.
  contentView = std::make_shared<uikit::View>(Rect{0, kUnderBarHeight, w, bounds().height() - kUnderBarHeight});
  addSubview(contentView);
  contentView->translatesAutoresizingMaskIntoConstraints = false;
  // The 20 point top inset repeats the offset of the frame above, so a header of 120 points leaves
  // 100 for the content and one of 164 leaves 144.
  contentView->pinEdges(sharedView(), uikit::EdgeInsets{kUnderBarHeight, 0, 0, 0});

  riskView = std::make_shared<uikit::View>(Rect{0, 0, w, kStripHeight});
  riskView->backgroundColor = Color::rgb(255, 247, 230);
  riskLeftLabel = std::make_shared<uikit::Label>(Rect{15, 0, w / 2 - 15, kStripHeight});
  riskLeftLabel->font = Font::system(12);
  riskLeftLabel->textColor = Color::rgb(255, 140, 0);
  riskLeftLabel->setText("完善信息，开启理财之旅");
  riskRightLabel = std::make_shared<uikit::Label>(Rect{w / 2, 0, w / 2 - 15, kStripHeight});
  riskRightLabel->font = Font::system(12);
  riskRightLabel->textColor = Color::rgb(255, 140, 0);
  riskRightLabel->textAlignment = uikit::TextAlignment::Right;
  riskRightLabel->setText("去完善");
  riskView->addSubview(riskLeftLabel);
  riskView->addSubview(riskRightLabel);

  // Frames from here on are relative to contentView: the strip takes 0 to 30 and the figures 30 to
  // 130.
  loginView = std::make_shared<uikit::View>(Rect{0, kStripHeight, w, kFiguresHeight});
  // The tappable area stops 60 points short of the right edge and the eye button starts at w - 50,
  // so the two do not overlap. At a width of 320 the area ends at 260 and the button starts at
  // 270.
  assetsAreaView = std::make_shared<uikit::View>(Rect{0, 0, w - 60, kFiguresHeight});
  auto totalCaption = std::make_shared<uikit::Label>(Rect{15, 12, 150, 15});
  totalCaption->font = Font::system(12);
  totalCaption->textColor = Color::rgb(148, 166, 179);
  totalCaption->setText("总资产(元)");
  allAssetsLabel = std::make_shared<uikit::Label>(Rect{15, 30, w - 90, 40});
  allAssetsLabel->font = Font::system(32);
  allAssetsLabel->textColor = Color::rgb(51, 51, 51);
  assetsInfoLabel = std::make_shared<uikit::Label>(Rect{15, 74, w - 90, 16});
  assetsInfoLabel->font = Font::system(12);
  assetsInfoLabel->textColor = Color::rgb(148, 166, 179);
  for (const auto& label : {totalCaption, allAssetsLabel, assetsInfoLabel}) assetsAreaView->addSubview(label);
  assetsHideBtn = std::make_shared<uikit::Button>(Rect{w - 50, 8, 35, 25});
  loginView->addSubview(assetsAreaView);
  loginView->addSubview(assetsHideBtn);

  logoutView = std::make_shared<uikit::View>(Rect{0, kStripHeight, w, kFiguresHeight});
  logoutHintLabel = std::make_shared<uikit::Label>(Rect{15, 18, w - 30, 20});
  logoutHintLabel->font = Font::system(14);
  logoutHintLabel->textColor = Color::rgb(102, 102, 102);
  logoutHintLabel->textAlignment = uikit::TextAlignment::Center;
  logoutHintLabel->setText("登录查看您的资产");
  loginBtn = std::make_shared<uikit::Button>(Rect{(w - 120) / 2, 50, 120, 34});
  loginBtn->setTitle("登录/注册");
  loginBtn->setTitleColor(kBrandBlue);
  logoutView->addSubview(logoutHintLabel);
  logoutView->addSubview(loginBtn);

  for (const auto& part : {riskView, loginView, logoutView}) contentView->addSubview(part);
  // This constant moves the lower part: kStripHeight while the strip is shown, 0 once hideStrip
  // has run.
  loginBottomCons = loginView->pin(LayoutAttribute::Top, contentView, LayoutAttribute::Top, kStripHeight);
  loginBottomCons->identifier = "loginBottomCons";
  // logoutView hangs on loginView's top rather than on contentView, so one change of
  // loginBottomCons moves both.
  logoutView->pin(LayoutAttribute::Top, loginView, LayoutAttribute::Top, 0);

  auto areaTap = std::make_shared<uikit::TapGestureRecognizer>();
  areaTap->addAction(whileAlive(self_, [](ZQRHomePageSelfAssetsView& v) { v.assetsSelectAction(); }));
  assetsAreaView->addGestureRecognizer(areaTap);
  // The button actions take uikit::Control and not a gesture recognizer, so they repeat the
  // whileAlive check by hand.
  std::weak_ptr<ZQRHomePageSelfAssetsView*> weakSelf = self_;
  assetsHideBtn->addAction(
      [weakSelf](uikit::Control&) {
        if (auto alive = weakSelf.lock()) (*alive)->assetsHideBtnAction();
      },
      uikit::TouchUpInside);
  loginBtn->addAction(
      [weakSelf](uikit::Control&) {
        if (auto alive = weakSelf.lock()) (*alive)->userLogBtnAction();
      },
      uikit::TouchUpInside);
}

void ZQRHomePageSelfAssetsView::awakeFromNib() {
  loginBtn->layer()->borderWidth = 1;
  loginBtn->layer()->borderColor = kBrandBlue;
  loginBtn->layer()->cornerRadius = 4;
  assetsHideBtn->setImage(uikit::Image::named("assets_display"), uikit::Normal);
  // Selected means masked everywhere in this class: the button's selected state equals eyeClose
  // and is the opposite of assetVisual.
  assetsHideBtn->setImage(uikit::Image::named("assets_close"), uikit::Selected);
  assetsHideBtn->setSelected(session::ZQRUserInfoCenter::share()->eyeClose);
  allAssetsLabel->adjustsFontSizeToFitWidth = true;
  auto stripTap = std::make_shared<uikit::TapGestureRecognizer>();
  stripTap->cancelsTouchesInView = false;
  stripTap->addAction(whileAlive(self_, [](ZQRHomePageSelfAssetsView& v) { v.topClick(); }));
  riskView->addGestureRecognizer(stripTap);
}

void ZQRHomePageSelfAssetsView::reloadSelfAssetsWithData(const std::shared_ptr<ZQRHomePageModel>& data) {
  homePageData = data;
  // This is a copy of the figures. A later change to data->assets shows only after another call
  // here, which is why the page calls again when it has stored new figures.
  assetsInfo = data ? data->assets : std::nullopt;
  loadSelfAssetsViewData();
}

// Asks the session each time, so exactly one of the two parts is visible after the call, whatever
// data is held.
void ZQRHomePageSelfAssetsView::showLoginParts() {
  const bool loggedIn = userLoggedIn();
  loginView->hidden = !loggedIn;
  logoutView->hidden = loggedIn;
}

void ZQRHomePageSelfAssetsView::hideStrip() {
  riskView->hidden = true;
  // Hiding the strip alone would leave a 30 point gap above the figures.
  loginBottomCons->setConstant(0);
}

// Redraws everything from homePageData and assetsInfo. The session decides which part is visible,
// and topInfo alone decides on the strip, for logged-out users too.
void ZQRHomePageSelfAssetsView::loadSelfAssetsViewData() {
  hasAssetsData = assetsInfo.has_value();
  showLoginParts();
  // Points into homePageData's own record, so it is good only while that model is held and its
  // topInfo is unchanged.
  const ZQRHintInfoModel* topInfo = homePageData && homePageData->topInfo ? &*homePageData->topInfo : nullptr;
  if (!topInfo) {
    hideStrip();
  } else {
    riskView->hidden = false;
    // Puts back the offset that an earlier hideStrip may have set to 0.
    loginBottomCons->setConstant(kStripHeight);
    reloadTopInfoView(*topInfo);
  }
  // Reads the flag showLoginParts has just set, so it must run after it. An empty loginHint leaves
  // the label's present text in place.
  if (!logoutView->hidden && homePageData && !homePageData->loginHint.empty()) {
    logoutHintLabel->setText(homePageData->loginHint);
  }
  if (userLoggedIn()) {
    // eyeClose true gives assetVisual false and a selected button.
    assetVisual = !session::ZQRUserInfoCenter::share()->eyeClose;
    assetsHideBtn->setSelected(!assetVisual);
    loadLoginUserAssetsInfo(assetVisual);
  }
}

// The state for a page without a model: it drops the held data, so later redraws cannot bring back
// old figures, and shows placeholders that still respect the mask.
void ZQRHomePageSelfAssetsView::loadNoDataView() {
  homePageData = nullptr;
  assetsInfo = std::nullopt;
  hasAssetsData = false;
  showLoginParts();
  hideStrip();
  if (userLoggedIn()) {
    assetVisual = !session::ZQRUserInfoCenter::share()->eyeClose;
    assetsHideBtn->setSelected(!assetVisual);
    allAssetsLabel->setText(assetVisual ? "-- --" : "****");
    assetsInfoLabel->setText(kNoAssetsHint);
  }
}

std::optional<ZQRHintInfoModel> ZQRHomePageSelfAssetsView::modelAssetsHint() const {
  // homePageData->assetsInfo is the hint record; the view's own member assetsInfo holds the
  // figures.
  return homePageData ? homePageData->assetsInfo : std::nullopt;
}

std::string ZQRHomePageSelfAssetsView::hintLine(const std::optional<ZQRHintInfoModel>& assetsHint) const {
  if (assetsHint && !assetsHint->leftHint.empty()) return assetsHint->leftHint;
  return kNoAssetsHint;
}

// Redraws only the total and the line below it. The page also calls this from its user centre
// target when the eye setting is reported, so it works from the data already held.
void ZQRHomePageSelfAssetsView::loadLoginUserAssetsInfo(bool assetsShown) {
  assetsHideBtn->setSelected(!assetsShown);
  const bool holds = hasAssetsData && assetsInfo && assetsInfo->userHasAssets();
  if (assetsShown) {
    // The total needs only a figures record, while the earnings line also needs userHasAssets(). A
    // user with a record but no assets sees his total above the hint line.
    allAssetsLabel->setText(hasAssetsData && assetsInfo ? assetsInfo->getAllAssetsString() : "-- --");
    if (holds) {
      assetsInfoLabel->setText("昨日收益 " + assetsInfo->getProceedsString() + "元 | 累计收益 " +
                               assetsInfo->getTotalProceedsString() + "元");
    } else {
      reloadAssetsInfo(modelAssetsHint());
    }
  } else {
    allAssetsLabel->setText("****");
    if (holds) {
      assetsInfoLabel->setText("昨日收益 **** | 累计收益 ****");
    } else {
      // The hint holds no figures, so it is shown unmasked.
      reloadAssetsInfo(modelAssetsHint());
    }
  }
}

void ZQRHomePageSelfAssetsView::reloadTopInfoView(const ZQRHintInfoModel& topInfo) {
  // Each side is handled alone: an empty text keeps what its label shows, at first the text from
  // buildViews.
  if (!topInfo.leftHint.empty()) riskLeftLabel->setText(topInfo.leftHint);
  if (!topInfo.rightHint.empty()) riskRightLabel->setText(topInfo.rightHint);
}

void ZQRHomePageSelfAssetsView::reloadAssetsInfo(const std::optional<ZQRHintInfoModel>& assetsHint) {
  assetsInfoLabel->setText(hintLine(assetsHint));
}

std::map<std::string, std::string> ZQRHomePageSelfAssetsView::getJumpAddress(
    const std::optional<ZQRHintInfoModel>& info, const std::string& initNativeUrl) {
  if (!info) return {{"nativeUrl", initNativeUrl}, {"httpUrl", ""}, {"title", ""}};
  return {{"nativeUrl", info->nativeUrl.empty() ? initNativeUrl : info->nativeUrl},
          {"httpUrl", info->httpUrl},
          {"title", info->title}};
}

void ZQRHomePageSelfAssetsView::assetsSelectAction() {
  if (!clickAssetsViewBlock) return;
  auto jump = getJumpAddress(modelAssetsHint(), "native://minePage");
  clickAssetsViewBlock(jump["httpUrl"], jump["title"], jump["nativeUrl"]);
}

void ZQRHomePageSelfAssetsView::topClick() {
  if (!topInfoViewBlock) return;
  // The default is "" here, so a strip record without a native address lets the page go on to its
  // httpUrl.
  auto jump = getJumpAddress(homePageData ? homePageData->topInfo : std::nullopt, "");
  topInfoViewBlock(jump["httpUrl"], jump["title"], jump["nativeUrl"]);
}

void ZQRHomePageSelfAssetsView::assetsHideBtnAction() {
  // selected() still gives the state before the tap, so its negation is the new one. The labels
  // are not touched here; the redraw is left to the target the page registers with the user
  // centre.
  const bool masked = !assetsHideBtn->selected();
  assetsHideBtn->setSelected(masked);
  session::ZQRUserInfoCenter::share()->setEyeClose(masked);
}

void ZQRHomePageSelfAssetsView::userLogBtnAction() {
  if (userLoginBlock) userLoginBlock();
}

}  // namespace qf::home
