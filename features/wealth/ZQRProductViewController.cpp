/*
 * Runs a paged tab whose pages come from a list of class names. listClassName_ gives the
 * collection view its item count, and cellForItem() turns each name into a child controller that
 * storeCreadVC_ keeps by index. The server's answer, a login or a logout changes the list between
 * one and two names, and a reload must follow each change. Taps on the segments scroll the pages,
 * swipes move the segments, and currentIndex_ records where both stand. A change of segment ends
 * in a delayed call that informs the children and recolours the bar.
 */
#include "features/wealth/ZQRProductViewController.h"

#include <cmath>

#include "accountkit/service/RQASUserManager.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/wealth/ProductTabChild.h"
#include "features/wealth/models/ZQRWhiteLIstValidateModel.h"
#include "features/wealth/net/ZQRProductNetwork.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "session/SafeHandle.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::wealth {
namespace {

// Runs during static initialisation, so the page can be created from its name through the
// registry. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const bool registeredZQRProductViewController =
    platform::ClassRegistry::shared().registerType<ZQRProductViewController, uikit::ViewController>(
        "ZQRProductViewController", "ZQRMyNavigationBarViewController");

// Both delays are in seconds. Posted at the same moment, the recolouring comes before the jump to
// a requested page.
constexpr double kRequestedPageDelay = 0.1;
constexpr double kCurrentPageDelay = 0.05;

}  // namespace

// Observing starts at construction, so a login or logout can arrive before viewDidLoad(). That is
// why the methods reached from here check the collection view and the bar for null.
ZQRProductViewController::ZQRProductViewController() {
  // The tab lives for the whole run; its tokens end the observation when it goes.
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(accountkit::kRQASDidLoginNotification, nullptr,
                                          [this](const platform::Notification&) { logInNotification(); }));
  observers_.push_back(center.addObserver(accountkit::kRQASDidLogoutNotification, nullptr,
                                          [this](const platform::Notification&) { logOutNotification(); }));
}

ZQRProductViewController::~ZQRProductViewController() = default;

void ZQRProductViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  collectionView_ = std::make_shared<uikit::CollectionView>(uikit::Screen::bounds());
  collectionView_->scrollDirection = uikit::CollectionView::ScrollDirection::Horizontal;
  // With no spacing and items as wide as the screen, page n starts at exactly n widths, which the
  // arithmetic in scrollViewDidEndDecelerating() relies on.
  collectionView_->minimumLineSpacing = 0;
  collectionView_->minimumInteritemSpacing = 0;
  collectionView_->setDataSource(std::static_pointer_cast<uikit::CollectionView::DataSource>(self()));
  collectionView_->setDelegate(std::static_pointer_cast<uikit::CollectionView::Delegate>(self()));
  collectionView_->bounces = false;
  collectionView_->pagingEnabled = true;
  collectionView_->showsHorizontalScrollIndicator = false;
  collectionView_->showsVerticalScrollIndicator = false;
  collectionView_->backgroundColor = uikit::Color::clear();
  collectionView_->registerCell(kReuseIdentifier, [] { return std::make_shared<uikit::CollectionViewCell>(); });
  view()->addSubview(collectionView_);
  storeCreadVC_.clear();
  view()->backgroundColor = uikit::Color::white();

  auto& returns = buy::ZQRPayTrantsManager::sharePayTrantsManager();
  returns.registPopVC(sharedController(), 2);
  returns.registPopVCName(className(), 2);
  returns.registPopVC(sharedController(), 1);

  setTitle("理财产品");
  changeNavationBarBankgroudColorCurrentPage();
  // The tab starts with the list alone; the transfer page appears only once the request below has
  // been answered with a yes.
  listClassName_ = {kWealthListClassName};
  // The collection view covers the whole screen and was added later, so the bar has to be raised
  // above it.
  if (navigationBar) view()->bringSubviewToFront(navigationBar);
  requestNetwork();
}

void ZQRProductViewController::viewDidAppear(bool animated) {
  ZQRMyNavigationBarViewController::viewDidAppear(animated);
  auto page = self();
  // The index is read when the delay ends, not when the page appears, so a request made in between
  // still counts. The captured pointer keeps the page alive until then.
  platform::RunLoop::main().postAfter(kRequestedPageDelay, [page] {
    page->scrollToViewIndex(session::SafeHandle::share()->whichIndex);
  });
  shell::ZQRStatistic::zqr_exposeName("ActiveFinancialExpose");
}

void ZQRProductViewController::logInNotification() { requestNetwork(); }

void ZQRProductViewController::logOutNotification() { restTitleView(); }

void ZQRProductViewController::requestNetwork() {
  std::weak_ptr<ZQRProductViewController> weak = self();
  ZQRProductNetwork::fetchWealthProjectwhiteListValidateStatePresenter(
      nullptr, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success) return;
        // A reply without a boolean result reads NO.
        auto answer = std::dynamic_pointer_cast<ZQRWhiteLIstValidateModel>(object);
        if (answer && answer->result) {
          page->loadSegmengedControl();
        } else {
          page->restTitleView();
        }
      });
}

// The control is made once and reused, so its handlers are attached once even when login and
// logout alternate. On each call it goes back into the bar, since restTitleView() takes it out.
void ZQRProductViewController::loadSegmengedControl() {
  if (!segmengedControl_) {
    // Centres the control: on a screen 375 wide, x is (375 - 152) * 0.5 = 111.5.
    segmengedControl_ = std::make_shared<uikit::SegmentedControl>(
        std::vector<std::string>{"理财产品", "转让专区"},
        uikit::Rect{(uikit::Screen::width() - kSegmentWidth) * 0.5, -10, kSegmentWidth, kSegmentHeight});
    segmengedControl_->tintColor = uikit::Color::white();
    std::weak_ptr<ZQRProductViewController> weak = self();
    segmengedControl_->addAction(
        [weak](uikit::Control& control) {
          auto page = weak.lock();
          auto* segments = dynamic_cast<uikit::SegmentedControl*>(&control);
          if (page && segments) page->segmengConrolChageVuale(*segments);
        },
        uikit::ValueChanged);
    // The action above logs the choice and scrolls to the page; this observation has the children
    // informed and the bar recoloured.
    segmengedControl_->observeSelectedIndex<ZQRProductViewController>(
        self(), [](ZQRProductViewController& page, uikit::SegmentedControl& control) {
          page.selectedIndexChanged(control);
        });
  }
  if (myNavigationItem) myNavigationItem->titleView = segmengedControl_;
  if (navigationBar) navigationBar->setNeedsLayout();
  segmengedControl_->setSelectedSegmentIndex(0);
  // The names stand in the order of the segment titles, because a segment's index is used to look
  // up its class name. The list must grow before the reload, which asks for the item count again.
  listClassName_ = {kWealthListClassName, kTransferListClassName};
  if (collectionView_) collectionView_->reloadData();
}

// Goes back to a single page. A transfer child that was already made stays in storeCreadVC_ and is
// used again if the segments return.
void ZQRProductViewController::restTitleView() {
  listClassName_ = {kWealthListClassName};
  if (myNavigationItem) myNavigationItem->titleView = nullptr;
  // The bar lets go of the old title view first, so that it places the title anew.
  if (navigationBar) {
    navigationBar->setNeedsLayout();
    navigationBar->layoutIfNeeded();
  }
  setTitle("理财产品");
  if (navigationBar) navigationBar->setNeedsLayout();
  if (collectionView_) collectionView_->reloadData();
}

// An index that is out of range returns before whichIndex is reset. A request for page 1 while
// there is only one page therefore stays pending and is tried again at the next appearance;
// kNoRequestedPage falls out here in the same way.
void ZQRProductViewController::scrollToViewIndex(int64_t index) {
  if (!collectionView_ || index < 0 || index >= static_cast<int64_t>(listClassName_.size())) return;
  collectionView_->scrollToItem(uikit::IndexPath::forItem(static_cast<int>(index), 0),
                                uikit::CollectionView::ScrollPosition::Left, false);
  if (segmengedControl_) segmengedControl_->setSelectedSegmentIndex(static_cast<int>(index));
  // Marks the request as served, so the next appearance does not jump again.
  session::SafeHandle::share()->whichIndex = kNoRequestedPage;
  currentIndex_ = index;
}

void ZQRProductViewController::segmengConrolChageVuale(uikit::SegmentedControl& control) {
  currentIndex_ = control.selectedSegmentIndex();
  const bool transfer = currentIndex_ == 1;
  // An index without a page gives an empty name: the click is still logged, but nothing scrolls.
  const std::string target =
      currentIndex_ >= 0 && currentIndex_ < static_cast<int64_t>(listClassName_.size()) ? listClassName_[currentIndex_]
                                                                                        : std::string();
  shell::ZQRStatistic::zqr_clickName(transfer ? "IdTransferListVCClick" : "TopFinancialListVCClick", target);
  if (collectionView_ && !target.empty()) {
    collectionView_->scrollToItem(uikit::IndexPath::forItem(static_cast<int>(currentIndex_), 0),
                                  uikit::CollectionView::ScrollPosition::Left, true);
  }
}

void ZQRProductViewController::selectedIndexChanged(uikit::SegmentedControl& control) {
  if (&control != segmengedControl_.get()) return;
  changeNavationBarBankgroudColorCurrentPage();
}

void ZQRProductViewController::changeNavationBarBankgroudColorCurrentPage() {
  auto page = self();
  platform::RunLoop::main().postAfter(kCurrentPageDelay, [page] {
    // Without a segmented control the current page is 0. The children are told first and the
    // offset is read afterwards, so an offset that a child stores during its call is the one used
    // for the bar.
    page->performSelectorForChildViewControllers(
        page->segmengedControl_ ? page->segmengedControl_->selectedSegmentIndex() : 0);
    page->weathListnavationBarBankGroundColorWithOffset(page->currentContenOffset_);
  });
}

void ZQRProductViewController::performSelectorForChildViewControllers(int64_t index) {
  // Loops over a copy, so a child may add or remove children during its call. Every listening
  // child gets the index, including those that are not current, so that each can compare it with
  // its own place.
  for (const auto& child : std::vector<std::shared_ptr<uikit::ViewController>>(children())) {
    if (auto listener = std::dynamic_pointer_cast<ProductTabChild>(child)) listener->scrollTOCurrentViewController(index);
  }
}

std::shared_ptr<uikit::ViewController> ZQRProductViewController::creatVCWithClassName(const std::string& className) {
  return platform::ClassRegistry::shared().create<uikit::ViewController>(className);
}

int ZQRProductViewController::numberOfItems(uikit::CollectionView&, int) {
  return static_cast<int>(listClassName_.size());
}

uikit::Size ZQRProductViewController::sizeForItem(uikit::CollectionView&, uikit::IndexPath) {
  return uikit::Screen::bounds().size;
}

std::shared_ptr<uikit::CollectionViewCell> ZQRProductViewController::cellForItem(uikit::CollectionView& view,
                                                                                uikit::IndexPath indexPath) {
  auto cell = view.dequeueReusableCell(kReuseIdentifier);
  if (!cell) cell = std::make_shared<uikit::CollectionViewCell>();
  // A reused cell may still hold another page's view, recognised by its tag. The loop runs over a
  // copy because removing a view changes the subview list.
  for (const auto& sub : std::vector<std::shared_ptr<uikit::View>>(cell->contentView()->subviews())) {
    if (sub->tag == kChildViewTag) sub->removeFromSuperview();
  }
  // The index can serve as key because entry 0 is the same class in both modes; only entry 1 comes
  // and goes.
  const std::string key = std::to_string(indexPath.item());
  auto found = storeCreadVC_.find(key);
  std::shared_ptr<uikit::ViewController> child = found == storeCreadVC_.end() ? nullptr : found->second;
  if (!child && indexPath.item() < static_cast<int>(listClassName_.size())) {
    child = creatVCWithClassName(listClassName_[indexPath.item()]);
    // A child class that is not registered yet gives an empty page.
    if (!child) return cell;
    if (auto base = std::dynamic_pointer_cast<shell::ZQRBaseViewController>(child)) {
      // The tab has its own bar, so the child's is hidden before its view is requested below.
      base->setNavHiden(true);
      base->fatherViewController = std::static_pointer_cast<shell::ZQRBaseViewController>(self());
    }
    // Stored only after a successful creation, so a class that could not be made is tried again
    // the next time its cell is needed.
    storeCreadVC_[key] = child;
    addChild(child);
  }
  if (!child) return cell;
  const auto& childView = child->view();
  childView->tag = kChildViewTag;
  cell->contentView()->addSubview(childView);
  childView->setFrame(cell->contentView()->bounds());
  childView->pinEdges(cell->contentView());
  return cell;
}

void ZQRProductViewController::scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) {
  const double width = scrollView.frame().width();
  // Guards the division below; written this way it also turns away a width that is not a number.
  if (!(width > 0)) return;
  // Rounds to the nearest page. With a width of 375, offset 187 gives floor(-0.001) + 1 = 0,
  // offset 188 gives floor(0.001) + 1 = 1, and a full page at 375 gives floor(0.5) + 1 = 1.
  const auto page = static_cast<int64_t>(std::floor((scrollView.contentOffset().x - width / 2) / width) + 1);
  // A swipe that falls back to the same page leaves the keyboard and the segments alone.
  if (page == currentIndex_) return;
  currentIndex_ = page;
  view()->endEditing(true);
  if (segmengedControl_) segmengedControl_->setSelectedSegmentIndex(static_cast<int>(page));
}

}  // namespace qf::wealth
