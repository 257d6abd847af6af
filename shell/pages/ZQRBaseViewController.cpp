/*
 * Supplies the common behaviour of the app's pages: titles, bar buttons, the empty-state view,
 * help and exposure reporting. viewDidLoad sets the defaults, adds a back button to pushed pages
 * and looks up help; viewDidAppear reports the exposure and sets the swipe-back. Buttons made here
 * hold the page weakly and call a method on it, which runs the block the caller stored or a
 * default. Many methods go through sharedBase, so the page must already be owned by a shared
 * pointer when they run, which rules out calling them from a constructor.
 */
#include "shell/pages/ZQRBaseViewController.h"

#include "network/Functions.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRHelpViewController.h"
#include "ui/ZQRNetWorkLoadingView.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::shell {
namespace {

// The base pages as kinds, so that "pop to the page of class X" finds their
// subclasses by name. Registered at load with the pages made by name, so a
// copy of the registry taken before any page exists holds them too.
[[maybe_unused]] const bool registeredZQRBaseViewControllerKinds = [] {
  auto& registry = platform::ClassRegistry::shared();
  registry.registerAbstract("ZQRBaseViewController", "ViewController");
  registry.registerAbstract("ZQRMyNavigationBarViewController", "ZQRBaseViewController");
  registry.registerAbstract("ZQRMineScrollVc", "ZQRBaseViewController");
  return true;
}();

bool isKindOf(const uikit::ViewController& page, const std::string& className) {
  // The direct comparison comes first, so a class that is not in the registry still matches its
  // own name.
  return page.className() == className || platform::ClassRegistry::shared().isKindOf(page.className(), className);
}

}  // namespace

ZQRBaseViewController::ZQRBaseViewController() = default;

ZQRBaseViewController::~ZQRBaseViewController() {
  // A page that goes away takes the shared loading view with it.
  if (auto loading = ui::ZQRNetWorkLoadingView::sharedView()) loading->dissSharView();
}

void ZQRBaseViewController::hideNavBar() {
  navHiden_ = true;
  statusLight_ = true;
}

void ZQRBaseViewController::hideNavAction(bool hidden) {
  navHiden_ = hidden;
  if (auto nav = navigationController()) nav->setNavigationBarHidden(hidden, true);
}

void ZQRBaseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Overwrites a mark set before the view loads. A page that should not be private has to clear it
  // after this method has run.
  privateMark_ = true;
  view()->backgroundColor = uikit::Color::rgb(244, 244, 244);
  auto nav = navigationController();
  // With no delegate, none can refuse the swipe; viewDidAppear and hideBackBtn control it through
  // enabled instead.
  if (nav && nav->interactivePopGestureRecognizer()) nav->interactivePopGestureRecognizer()->setDelegate({});
  // The root page has nowhere to go back to and gets no button. hidLeftBarButtonItem has an effect
  // here only if it is set before the view loads.
  if (nav && nav->viewControllers().size() > 1 && !hidLeftBarButtonItem) configBackButton();
  cheakHelpController();
}

void ZQRBaseViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  reportExposeEvent();
  if (auto nav = navigationController(); nav && nav->interactivePopGestureRecognizer())
    nav->interactivePopGestureRecognizer()->enabled = nav->viewControllers().size() > 1;
}

void ZQRBaseViewController::hideBackBtn() {
  navigationItem().leftBarButtonItems.clear();
  navigationItem().hidesBackButton = true;
  if (auto nav = navigationController(); nav && nav->interactivePopGestureRecognizer())
    nav->interactivePopGestureRecognizer()->enabled = false;
}

void ZQRBaseViewController::reportExposeEvent() {
  ZQRStatistic::zqr_exposeName(zqr_widget_name(std::static_pointer_cast<const uikit::ViewController>(sharedBase())));
}

// The label is made once and reused, so colour or font changes made through titleLabel() survive a
// new title. Without a navigation controller the bar is null, and the label is sized but not
// positioned.
void ZQRBaseViewController::configNavTitle(const std::string& title) {
  if (!titleLabel_) titleLabel_ = makeNavTitleLabel(title);
  auto nav = navigationController();
  navigationItem().titleView = titleLabel_;
  placeNavTitle(*titleLabel_, title, nav ? nav->navigationBar().get() : nullptr);
}

void ZQRBaseViewController::placeNavTitle(uikit::Label& label, const std::string& title, uikit::View* bar) {
  const double width = uikit::stringWidthWithFont(title, label.font, 44);
  const uikit::Rect placed = label.frame();
  const bool onBar = bar && label.superview().get() == bar;
  // Keeps the centre of a label already on the bar: with its centre at 160, a text 120 wide moves
  // the left edge to 160 - 60 = 100. The old frame has to be read before this call. A label not
  // yet on the bar starts at 0, 0.
  label.setFrame({onBar ? placed.midX() - width / 2 : 0, onBar ? placed.origin.y : 0, width, 44});
  label.setText(title);
  if (bar) bar->setNeedsLayout();
}

std::shared_ptr<uikit::Label> ZQRBaseViewController::makeNavTitleLabel(const std::string& title) {
  auto label = std::make_shared<uikit::Label>(uikit::Rect{uikit::Screen::width() / 2 - 100, 20, 200, 44});
  label->font = uikit::Font::system(18);
  label->textAlignment = uikit::TextAlignment::Center;
  label->textColor = uikit::Color::white();
  label->setText(title);
  return label;
}

void ZQRBaseViewController::configBackButton() {
  // cancelBtn_ refers to this back button weakly, so showCancel hides or shows it and does nothing
  // once the button has gone.
  cancelBtn_ = navigation::setNavigationBackButtonDefault(sharedBase());
}

void ZQRBaseViewController::configBackButtonWithBlock(PageBlock block) {
  // The block is looked up at tap time in navigationBackButtonAction, so it can be replaced later
  // without making a new button. An empty block brings back the plain pop.
  backBlock = std::move(block);
  configBackButton();
}

void ZQRBaseViewController::cancelBtnWithBlock(PageBlock block) {
  cancelBlock_ = std::move(block);
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 36, 44});
  button->titleLabel()->font = uikit::Font::system(16);
  button->setTitle("取消");
  button->setTitleColor(uikit::Color::white());
  // The page owns the button through its navigation item, so the closure must not own the page in
  // return.
  std::weak_ptr<ZQRBaseViewController> weak = sharedBase();
  button->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->cancel();
      },
      uikit::TouchUpInside);
  navigationItem().setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(button));
}

void ZQRBaseViewController::showCancel(bool shown) {
  if (auto button = cancelBtn_.lock()) button->hidden = !shown;
}

void ZQRBaseViewController::cancel() {
  if (cancelBlock_) cancelBlock_(*this);
}

void ZQRBaseViewController::configCloseBtnAndTitle(const std::string& title) {
  auto close = std::make_shared<uikit::Button>(uikit::Rect{5, 20, 44, 44});
  close->setImage(uikit::Image::named("closeMessage"));
  std::weak_ptr<ZQRBaseViewController> weak = sharedBase();
  close->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->closeClick();
      },
      uikit::TouchUpInside);
  view()->addSubview(close);
  auto label = makeNavTitleLabel(title);
  label->textColor = uikit::Color::rgb(37, 145, 255);
  view()->addSubview(label);
}

void ZQRBaseViewController::closeClick() {
  // Inside a navigation controller the whole stack is dismissed, not just this page.
  if (auto nav = navigationController())
    nav->dismiss(true);
  else
    dismiss(true);
}

void ZQRBaseViewController::popToVcOfClassName(const std::string& className, bool animated) {
  auto nav = navigationController();
  if (!nav) return;
  // Searches in the order of viewControllers, so when several pages match, the first in that list
  // wins. The loop ends right after popTo, because the pop changes the stack. With no match
  // nothing happens.
  for (const auto& page : nav->viewControllers()) {
    if (isKindOf(*page, className)) {
      nav->popTo(page, animated);
      return;
    }
  }
}

void ZQRBaseViewController::hidesTabPushVc(const std::shared_ptr<uikit::ViewController>& page) {
  if (!page) return;
  // Must be set before the push, since the navigation controller reads it while pushing.
  page->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->push(page, true);
}

std::shared_ptr<uikit::Button> ZQRBaseViewController::configLeftBarButtonWithIcon(const std::string& iconName) {
  auto button = network::Functions::barButtonWithLeft(true, iconName);
  button->setFrame({button->frame().origin.x, button->frame().origin.y, 45, 45});
  navigationItem().setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(button));
  return button;
}

std::shared_ptr<uikit::Button> ZQRBaseViewController::configRightBarButtonWithIcon(const std::string& iconName) {
  auto button = network::Functions::barButtonWithLeft(true, iconName);
  button->setFrame({button->frame().origin.x, button->frame().origin.y, 22.5, 22.5});
  navigationItem().setRightBarButtonItem(uikit::BarButtonItem::withCustomView(button));
  return button;
}

std::shared_ptr<uikit::Button> ZQRBaseViewController::configRightBarButtonWithTitle(
    const std::string& title, double fontSize, const uikit::Color& titleColor, std::function<void(int64_t)> block) {
  // There is one block per page: a later call replaces it for buttons made earlier as well.
  rightBtnBackBlock_ = std::move(block);
  // The huge width leaves the title practically unlimited room, so it is measured without
  // wrapping. A title 40 wide gives a button 50 wide, whose left edge is 50 from the screen's
  // right side.
  const auto size = uikit::sizeWithFontSize(title, fontSize, uikit::Size{1e9, 22.5});
  auto button = std::make_shared<uikit::Button>(
      uikit::Rect{uikit::Screen::width() - size.width - 10, 0, size.width + 10, size.height});
  button->titleLabel()->font = uikit::Font::system(fontSize);
  button->setTitle(title);
  button->setTitleColor(titleColor);
  std::weak_ptr<ZQRBaseViewController> weak = sharedBase();
  button->addAction(
      [weak](uikit::Control& sender) {
        auto page = weak.lock();
        auto* tapped = dynamic_cast<uikit::Button*>(&sender);
        if (page && tapped) page->didClickRightBarButton(*tapped);
      },
      uikit::TouchUpInside);
  navigationItem().setRightBarButtonItem(uikit::BarButtonItem::withCustomView(button));
  return button;
}

void ZQRBaseViewController::didClickRightBarButton(uikit::Button& button) {
  // The tag is read at the tap, so a caller can set it on the returned button afterwards.
  if (rightBtnBackBlock_) rightBtnBackBlock_(button.tag);
}

void ZQRBaseViewController::navigationBackButtonAction(uikit::Control*) {
  if (backBlock) return backBlock(*this);
  if (auto nav = navigationController()) nav->pop(true);
}

void ZQRBaseViewController::addNoRecordOrNetWorkView(const uikit::Rect& frame, bool isNetwork,
                                                     std::function<void()> block) {
  // The frame counts only when the view is made. Later calls keep the existing view and its place,
  // and renew just the tap block and the look.
  if (!defaultView_) {
    defaultView_ = std::make_shared<ui::ZQRDefaultView>(frame);
    view()->addSubview(defaultView_);
  }
  defaultView_->backBlock([block = std::move(block)] {
    // The check lets callers pass an empty function, which would otherwise throw when tapped.
    if (block) block();
  });
  defaultView_->setIsNetWotk(isNetwork);
}

void ZQRBaseViewController::removeRecordOrNetWorkView() {
  if (!defaultView_) return;
  defaultView_->removeFromSuperview();
  // Dropping the pointer makes the next addNoRecordOrNetWorkView build a new view with the frame
  // it is given.
  defaultView_.reset();
}

std::optional<std::vector<HelpItem>> ZQRBaseViewController::helpEntry() const {
  auto dic = HelpInfoStore::shared().loadHelpInfoDic();
  if (!dic) return std::nullopt;
  // className is virtual, so a subclass is looked up under its own name and does not inherit the
  // help of its parent.
  auto it = dic->find(className());
  if (it == dic->end()) return std::nullopt;
  return it->second;
}

void ZQRBaseViewController::cheakHelpController() {
  // The index goes back to 0 on each check, so a page showing another entry must set it after this
  // call. Without an entry the right items are left untouched.
  helpContentType = 0;
  helpDicArray_ = helpEntry();
  if (helpDicArray_) navigation::setNavigationHelpButtonDefault(sharedBase());
}

void ZQRBaseViewController::navigationHelpButtonAction(uikit::Control*) {
  // With two entries, indexes 0 and 1 open the popup, while -1 and 2 do nothing. A class listed
  // with an empty array still gets the button, but tapping it ends here.
  if (!helpDicArray_ || helpContentType < 0 || static_cast<size_t>(helpContentType) >= helpDicArray_->size()) return;
  if (viewHelp) return;
  if (helpShowBlock) helpShowBlock(true);
  const auto& item = (*helpDicArray_)[static_cast<size_t>(helpContentType)];
  auto popup = ui::ZQRHelpViewController::showViewTitle(item.title, item.content, sharedBase());
  std::weak_ptr<ZQRBaseViewController> weak = sharedBase();
  // helpShowBlock hears true before the popup is made and false when disBlock runs. It is fetched
  // from the page again at that moment, so a block replaced in between gets the closing call, and
  // a page that has gone gets none.
  popup->disBlock = [weak] {
    auto page = weak.lock();
    if (page && page->helpShowBlock) page->helpShowBlock(false);
  };
}

// Hiding clears all right items, not just the help button. Showing again restores help alone and
// resets helpContentType to 0.
void ZQRBaseViewController::hideHelpRightBtn(bool hide) {
  if (hide)
    navigationItem().rightBarButtonItems.clear();
  else
    cheakHelpController();
}

}  // namespace qf::shell
