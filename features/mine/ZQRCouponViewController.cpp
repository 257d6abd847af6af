/*
 * Shows one of two paged coupon lists in a single table, keeping a separate model for each tab. A
 * tab tap changes the buttons' selection, from which the list path, the model and the row style
 * are all derived. reloadList replaces a tab's model with page 1, loadMoreList appends the next
 * page to it, and both share requestTask and requestPath_. refreshUI then points showModel, which
 * the table reads, at the selected tab's model. The layout must be loaded before the rest of
 * viewDidLoad, since that fills in the buttons and the table.
 */
#include "features/mine/ZQRCouponViewController.h"

#include "features/buy/models/ZQRCouponModel.h"
#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "session/ZQRUserInfoCenter.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRNoRecordView.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Rect;

// Height of the tab bar; the layout and the table's top inset in viewDidLoad both use it and have
// to agree.
constexpr double kStatusHeight = 44;
const Color kCouponRed = Color::rgb(254, 78, 78);
const Color kCouponDark = Color::rgb(51, 51, 51);
const Color kCouponBlue = Color::rgb(37, 145, 255);
// Replaces the red, dark and blue text colours on history rows.
const Color kCouponSpent = Color::rgb(194, 194, 194);

std::string couponLocalized(const char* key) { return platform::Bundle::main().localizedString(key); }

std::shared_ptr<uikit::Button> couponTab(const char* title, Rect frame) {
  auto button = std::make_shared<uikit::Button>(frame);
  button->setTitle(title);
  button->titleLabel()->font = uikit::Font::system(15);
  return button;
}

// The tab bar with its two buttons over the list.
uikit::LayoutLoad buildCouponPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  auto content = std::make_shared<uikit::View>(Rect{0, 0, w, h});
  content->backgroundColor = Color::rgb(243, 244, 248);
  auto status = std::make_shared<uikit::View>(Rect{0, 0, w, kStatusHeight});
  status->backgroundColor = Color::white();
  auto available = couponTab("可使用", {0, 0, w / 2, kStatusHeight});
  auto history = couponTab("已使用/已过期", {w / 2, 0, w / 2, kStatusHeight});
  status->addSubview(available);
  status->addSubview(history);
  content->addSubview(status);
  auto table = std::make_shared<uikit::TableView>(Rect{0, kStatusHeight, w, h - kStatusHeight},
                                                  uikit::TableView::Style::Plain);
  table->separatorNone = true;
  table->backgroundColor = Color::clear();
  content->addSubview(table);

  uikit::LayoutLoad load;
  load.topLevelObjects = {content};
  load.connect("statusView", status);
  load.connect("avaiableButton", available);
  load.connect("historyButton", history);
  load.connect("mainTableView", table);
  // Fills the page's fields directly; for another kind of owner the views are built but the
  // buttons get no actions.
  if (auto page = std::dynamic_pointer_cast<ZQRCouponViewController>(owner)) {
    page->statusView = status;
    page->avaiableButton = available;
    page->historyButton = history;
    page->mainTableView = table;
    // The page owns the buttons and the buttons own these actions, so a strong pointer here would
    // form a cycle and keep the page alive.
    std::weak_ptr<ZQRCouponViewController> weak = page;
    available->addAction(
        [weak](uikit::Control&) {
          if (auto p = weak.lock()) p->avaiableButtonClick();
        },
        uikit::TouchUpInside);
    history->addAction(
        [weak](uikit::Control&) {
          if (auto p = weak.lock()) p->historyButtonClick();
        },
        uikit::TouchUpInside);
  }
  return load;
}

// Runs registerPage during static initialisation, so the page can be made by name without other
// code calling it first. The variable exists just for that side effect.
[[maybe_unused]] const bool registeredZQRCouponViewController = [] {
  ZQRCouponViewController::registerPage();
  return true;
}();

// Page 2 of 3 has more, page 3 of 3 has not. A missing number counts as 0, so a reply without a
// total page count ends the list.
bool hasMorePages(const buy::ZQRCouponModel& model) {
  return model.currentPageNo.value_or(0) < model.totalPageCount.value_or(0);
}

// The frame is in the parent's coordinates, and the tag is how willDisplayCell finds the label
// again.
std::shared_ptr<uikit::Label> couponLabel(uikit::View& parent, int64_t tag, Rect frame, double size,
                                          uikit::TextAlignment alignment) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->tag = tag;
  label->font = uikit::Font::system(size);
  label->textAlignment = alignment;
  label->backgroundColor = Color::clear();
  parent.addSubview(label);
  return label;
}

// The row's views, placed for the table's width.
std::shared_ptr<uikit::TableViewCell> makeCouponRow(double tableWidth) {
  auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Subtitle, "cell");
  cell->setFrame({0, 0, tableWidth, ZQRCouponViewController::kRowHeight});
  cell->backgroundColor = Color::clear();
  cell->contentView()->backgroundColor = Color::clear();
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  // Leaves 15 free at the left, right and top but none at the bottom, so a 125 high row has a 110
  // high background and neighbouring coupons stay 15 apart.
  auto background = std::make_shared<uikit::ImageView>(
      Rect{15, 15, tableWidth - 30, ZQRCouponViewController::kRowHeight - 15});
  background->tag = ZQRCouponViewController::kBackgroundTag;
  background->backgroundColor = Color::clear();
  cell->contentView()->addSubview(background);
  const Rect b = background->frame();

  auto value = couponLabel(*background, ZQRCouponViewController::kValueTag, {20, 29, 95, 35}, 24,
                           uikit::TextAlignment::Center);
  // Sample text; willDisplayCell writes the coupon's own value and name before the row is shown.
  value->setText("10000元");
  const Rect v = value->frame();
  auto name = couponLabel(*background, ZQRCouponViewController::kNameTag,
                          {v.x(), 63, v.width(), 21}, 14, uikit::TextAlignment::Center);
  name->setText(couponLocalized("coupon_experience_hint"));
  // The remark takes what is left beside the value, whose right edge is at 115. For a table 375
  // wide the background is 345, so the remark starts at 154 and is 345 - 115 - 39 - 15 = 176 wide.
  // At 320 the smaller gap gives a start of 144 and a width of 131.
  const double gap = tableWidth > 320 ? 39 : 29;
  const double remarkX = v.maxX() + gap;
  const double remarkWidth = b.width() - v.maxX() - gap - 15;
  auto remark = couponLabel(*background, ZQRCouponViewController::kRemarkTag,
                            {remarkX, v.y() + v.height() / 2 - 25, remarkWidth, 50}, 16, uikit::TextAlignment::Left);
  remark->numberOfLines = 2;
  couponLabel(*background, ZQRCouponViewController::kExpiryTag, {remarkX, 65, remarkWidth, 17}, 12,
              uikit::TextAlignment::Left);

  // The stamp sits in the background's bottom right corner at the image's own size; a missing
  // image gives an empty frame instead of a null access.
  auto stampImage = uikit::Image::named("image_coupon_used");
  const uikit::Size stampSize = stampImage ? stampImage->size() : uikit::Size{};
  auto stamp = std::make_shared<uikit::ImageView>(
      Rect{b.width() - stampSize.width, b.height() - stampSize.height, stampSize.width, stampSize.height},
      stampImage);
  stamp->tag = ZQRCouponViewController::kStampTag;
  // Stays hidden until willDisplayCell finds a history coupon whose status calls for a stamp.
  stamp->hidden = true;
  background->addSubview(stamp);
  return cell;
}

}  // namespace

// The layout goes under the same name that viewDidLoad later loads it by.
void ZQRCouponViewController::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildCouponPage);
  platform::ClassRegistry::shared().registerType<ZQRCouponViewController, uikit::ViewController>(
      kClassName, "ZQRBaseViewController");
}

void ZQRCouponViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // Passing the page as owner lets buildCouponPage set the buttons, the bar and the table, which
  // the code below depends on.
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  content_ = load.first();
  if (content_) {
    content_->setFrame(view()->bounds());
    view()->addSubview(content_);
    content_->pinEdges(view());
    // Insets the table's top by the bar's height so that the first row does not slide under the
    // tabs.
    if (mainTableView) mainTableView->pinEdges(content_, {kStatusHeight, 0, 0, 0});
  }
  configNavTitle(couponLocalized("coupon_navigation_title"));
  for (const auto& button : {avaiableButton, historyButton}) {
    if (!button) continue;
    button->setTitleColor(Color::rgb(31, 146, 249), uikit::Selected);
    button->setTitleColor(Color::rgb(74, 74, 74), uikit::Normal);
  }
  // Affects the look alone: showsHistory reads just the history button, which is unselected at the
  // start, so the available list loads first.
  if (avaiableButton) avaiableButton->setSelected(true);
  if (mainTableView) {
    mainTableView->rowHeight = kRowHeight;
    mainTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
    mainTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
    // The page holds the header and the footer, so their blocks take a weak pointer to avoid a
    // cycle.
    std::weak_ptr<ZQRCouponViewController> weak = self();
    refreshHeader = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
      if (auto page = weak.lock()) page->reloadList(false);
    });
    loadMoreFooter = ui::PlDIYAutoFooter::footerWithRefreshingBlock([weak] {
      if (auto page = weak.lock()) page->loadMoreList();
    });
    mainTableView->addSubview(refreshHeader);
    mainTableView->addSubview(loadMoreFooter);
  }
  reloadList(true);
}

// Layout can run many times, so the line is created on the first pass that finds a status bar view
// and is kept from then on. With a bar 375 by 44 it is 187.5 wide at y = 42.5, under the left tab.
void ZQRCouponViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  if (hintLine || !statusView) return;
  const Rect bar = statusView->frame();
  hintLine = std::make_shared<uikit::View>(Rect{0, bar.height() - 1.5, bar.width() / 2, 1.5});
  hintLine->backgroundColor = kCouponBlue;
  statusView->addSubview(hintLine);
}

// The static strings give the returned reference something lasting to refer to.
const std::string& ZQRCouponViewController::selectedPath() const {
  static const std::string available = kAvailablePath;
  static const std::string history = kHistoryPath;
  return showsHistory() ? history : available;
}

// Returns the field itself, so reloadList can store a new model through it. Any path other than
// the history path maps to the available list.
std::shared_ptr<buy::ZQRCouponModel>& ZQRCouponViewController::modelFor(const std::string& path) {
  return path == kHistoryPath ? historyModel : avaiableModel;
}

// A finished task may still be held in requestTask; it counts as not running.
bool ZQRCouponViewController::requestRunning() const { return requestTask && !requestTask->finished(); }

// Call this after requestRunning has returned true, because requestTask is used here without a
// null check.
void ZQRCouponViewController::forgetRequest() {
  requestTask->cancel();
  requestTask.reset();
  requestPath_.clear();
}

// Matches the path part alone: "promotion/coupon/historylist/?page=2" matches the history key but
// not the available one, and a key found just in the query does not count. An empty key would be
// found in any string, so it is refused first.
bool ZQRCouponViewController::isMatchRequest(const std::string& url, const std::string& key) {
  if (key.empty()) return false;
  std::string path = url;
  if (auto query = path.find_first_of("?#"); query != std::string::npos) path.resize(query);
  return path.find(key) != std::string::npos;
}

// Loads page 1 of the selected tab. With the loading view, progress and errors take over the page;
// without it, as for a pull or a tab switch, the presenter is the one for error messages.
void ZQRCouponViewController::reloadList(bool withLoadingView) {
  if (requestRunning()) {
    forgetRequest();
    if (!withLoadingView && refreshHeader) refreshHeader->endRefreshing();
  }
  const std::string path = selectedPath();
  network::ZQRNetworkClientManager::Presenter presenter;
  if (withLoadingView) {
    presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  } else {
    presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessage(view());
  }
  std::weak_ptr<ZQRCouponViewController> weak = self();
  // Stored before the fetch starts, so the callback can compare against it even if it runs before
  // the call returns.
  requestPath_ = path;
  requestTask = buy::ZQRPromotionNetworkClient::fetchCouponWithURL(
      path, session::ZQRUserInfoCenter::share()->token().value_or(""), 1, kPageSize, presenter,
      [weak, path, withLoadingView](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Comes ahead of the early returns so that the pull header also stops after a failure or a
        // dropped reply.
        if (!withLoadingView && page->refreshHeader) page->refreshHeader->endRefreshing();
        // Only the latest request's reply counts: one for the other tab
        // started after this one makes it stale.
        if (!success || !isMatchRequest(page->requestPath_, path)) return;
        auto model = std::dynamic_pointer_cast<buy::ZQRCouponModel>(object);
        // A successful reply of another type leaves the stored list as it was and closes the
        // footer.
        if (!model) {
          if (page->loadMoreFooter) page->loadMoreFooter->endRefreshingWithNoMoreData();
          return;
        }
        page->modelFor(path) = model;
        // Switching to a tab that already has a list starts no request and cancels none, so a
        // reply can match the latest request and still belong to the hidden tab. It is stored, and
        // switchTab shows it later.
        if (page->selectedPath() != path) return;
        page->refreshUI();
        page->footerFrom(model);
      });
}

// Asks for the page after the last one stored, so page 1 of 3 leads to a request for page 2. The
// stored numbers change when the reply arrives, so a failed load asks for the same page next time.
void ZQRCouponViewController::loadMoreList() {
  if (requestRunning()) {
    forgetRequest();
    if (loadMoreFooter) loadMoreFooter->endRefreshing();
  }
  const std::string path = selectedPath();
  auto list = modelFor(path);
  // Nothing to fetch: the footer's spinner is stopped and its state is set again from the list.
  if (!list || !hasMorePages(*list)) {
    if (loadMoreFooter) loadMoreFooter->endRefreshing();
    footerFrom(list);
    return;
  }
  std::weak_ptr<ZQRCouponViewController> weak = self();
  requestPath_ = path;
  requestTask = buy::ZQRPromotionNetworkClient::fetchCouponWithURL(
      path, session::ZQRUserInfoCenter::share()->token().value_or(""), list->currentPageNo.value_or(0) + 1,
      kPageSize, network::ZQRNetworkErrorMessagePresenter::initWithMessage(view()),
      [weak, path](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        if (page->loadMoreFooter) page->loadMoreFooter->endRefreshing();
        auto reply = std::dynamic_pointer_cast<buy::ZQRCouponModel>(object);
        // Looked up again at reply time, because a reload may have replaced the model since the
        // request began.
        auto& target = page->modelFor(path);
        if (success) {
          // An empty page leaves the page number alone, so the counters still describe the coupons
          // held.
          if (!reply || !reply->dataList || reply->dataList->empty() || !target) return;
          target->totalPageCount = reply->totalPageCount;
          target->totalCount = reply->totalCount;
          target->currentPageNo = reply->currentPageNo;
          target->pageSize = reply->pageSize;
          if (!target->dataList) target->dataList.emplace();
          // Taken before appending, as it is both the first new row and the count the table should
          // still have. With 10 coupons held and 10 received, rows 10 to 19 are inserted.
          const size_t before = target->dataList->size();
          for (const auto& coupon : *reply->dataList) target->dataList->push_back(coupon);
          // Inserting rows is valid just when the table shows this very model and still has the
          // old row count; otherwise the visible tab is redrawn in full. For a hidden tab neither
          // happens, and switchTab redraws it later.
          if (page->selectedPath() == path && page->showModel == target && page->mainTableView &&
              page->mainTableView->numberOfRows(0) == static_cast<int>(before)) {
            std::vector<uikit::IndexPath> rows;
            for (size_t i = before; i < target->dataList->size(); ++i) rows.push_back({0, static_cast<int>(i)});
            page->mainTableView->insertRows(rows, uikit::TableView::RowAnimation::None);
          } else if (page->selectedPath() == path) {
            page->refreshUI();
          }
        }
        // Uses the tab now on screen, which may differ from the one this reply was for.
        page->footerFrom(page->modelFor(page->selectedPath()));
      });
}

void ZQRCouponViewController::footerFrom(const std::shared_ptr<buy::ZQRCouponModel>& model) {
  if (!loadMoreFooter) return;
  // A null model means the tab has not loaded, which is not the end of its list, so the footer is
  // reset.
  if (model && !hasMorePages(*model)) {
    loadMoreFooter->endRefreshingWithNoMoreData();
  } else {
    loadMoreFooter->resetNoMoreData();
  }
}

void ZQRCouponViewController::refreshUI() {
  // Has to come before reloadData, since numberOfRows and willDisplayCell read showModel.
  showModel = modelFor(selectedPath());
  if (!showModel || !showModel->dataList || showModel->dataList->empty()) {
    const std::string hint = couponLocalized(showsHistory() ? "coupon_no_history" : "coupon_no_avaiable");
    // Covers the area below the tabs: a bar ending at 44 in a view 600 high gives y = 44 and
    // height 556. One view serves both tabs until a list with coupons removes it.
    if (!noRecordView && statusView) {
      const Rect bar = statusView->frame();
      noRecordView = ui::ZQRNoRecordView::initWithFrame(
          {0, bar.maxY(), bar.width(), view()->bounds().height() - bar.maxY()}, uikit::Image::named("image_nocoupon"),
          hint);
      view()->addSubview(noRecordView);
      noRecordView->backgroundColor = view()->backgroundColor;
    }
    // The view may have been made for the other tab, so its text is set on each pass.
    if (noRecordView) noRecordView->setHintText(hint);
  } else if (noRecordView) {
    noRecordView->removeFromSuperview();
    noRecordView.reset();
  }
  // Also needed for an empty list, so that rows of the previous one disappear.
  if (mainTableView) mainTableView->reloadData();
}

void ZQRCouponViewController::avaiableButtonClick() {
  // A tap on the tab already shown does nothing, so it neither reloads nor cancels a request.
  if (!showsHistory()) return;
  switchTab(false);
}

void ZQRCouponViewController::historyButtonClick() {
  if (showsHistory()) return;
  switchTab(true);
}

// The selection is changed first because selectedPath, and through it modelFor and refreshUI,
// depends on it. A tab without a model is fetched; one with a model is shown from memory without a
// request.
void ZQRCouponViewController::switchTab(bool toHistory) {
  avaiableButton->setSelected(!toHistory);
  historyButton->setSelected(toHistory);
  moveHintLine(toHistory ? *historyButton : *avaiableButton);
  auto list = modelFor(selectedPath());
  // The footer follows the list now shown; a tab not loaded yet starts idle.
  footerFrom(list);
  if (!list) {
    reloadList(false);
  } else {
    refreshUI();
  }
}

// Moves the line sideways alone; its width stays right because both tabs are half the bar. Before
// the first layout there is no line, and the block then does nothing.
void ZQRCouponViewController::moveHintLine(const uikit::Button& button) {
  const double x = button.frame().x();
  std::weak_ptr<uikit::View> weak = hintLine;
  uikit::ViewAnimation::animate(0.25, 0.01, 0, [weak, x] {
    if (auto line = weak.lock()) {
      const Rect f = line->frame();
      line->setFrame({x, f.y(), f.width(), f.height()});
    }
  });
}

// Starts over from page 1 of the selected tab, whichever view was tapped.
void ZQRCouponViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { reloadList(true); }

int ZQRCouponViewController::numberOfRows(uikit::TableView&, int) {
  // Gives 0 until a first reply has been stored and shown.
  return showModel && showModel->dataList ? static_cast<int>(showModel->dataList->size()) : 0;
}

std::shared_ptr<uikit::TableViewCell> ZQRCouponViewController::cellForRow(uikit::TableView& table, uikit::IndexPath) {
  auto cell = table.dequeueReusableCell("cell");
  // No cell is registered for this table, so a row is built when none can be reused; its
  // identifier must match the one asked for above.
  if (!cell) cell = makeCouponRow(table.bounds().width());
  return cell;
}

// Sets everything that differs between coupons or tabs, since a reused row still shows its
// previous coupon.
void ZQRCouponViewController::willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) {
  if (!showModel || !showModel->dataList || indexPath.row < 0 ||
      static_cast<size_t>(indexPath.row) >= showModel->dataList->size()) {
    return;
  }
  const auto& coupon = (*showModel->dataList)[indexPath.row];
  const bool history = showsHistory();
  auto background = std::dynamic_pointer_cast<uikit::ImageView>(cell.viewWithTag(kBackgroundTag));
  auto value = std::dynamic_pointer_cast<uikit::Label>(cell.viewWithTag(kValueTag));
  auto name = std::dynamic_pointer_cast<uikit::Label>(cell.viewWithTag(kNameTag));
  auto remark = std::dynamic_pointer_cast<uikit::Label>(cell.viewWithTag(kRemarkTag));
  auto expiry = std::dynamic_pointer_cast<uikit::Label>(cell.viewWithTag(kExpiryTag));
  auto stamp = std::dynamic_pointer_cast<uikit::ImageView>(cell.viewWithTag(kStampTag));
  if (!background || !value || !name || !remark || !expiry || !stamp) return;

  // Stretches the middle while 10 at the top and bottom keep their shape.
  if (auto image = uikit::Image::named(history ? "image_coupon_disable_bg" : "image_coupon_bg")) {
    background->setImage(image->resizableImage({10, 0, 10, 0}, uikit::Image::ResizingMode::Stretch));
  }
  const Color valueColor = history ? kCouponSpent : kCouponRed;
  const std::string pref = coupon.prefValue.value_or("");
  const std::string unit = coupon.unit.value_or("");
  // The ranges count UTF-16 units, not bytes: for "100" and "元" they are {0, 3} and {3, 1}, though
  // the unit takes three bytes in UTF-8. The value is drawn at size 24 and the unit at 12.
  const size_t prefLength = uikit::utf16::length(pref);
  uikit::attribuedString(*value, pref + unit, valueColor, {0, prefLength}, 24, valueColor,
                           {prefLength, uikit::utf16::length(unit)}, 12);
  name->setText(coupon.name.value_or(""));
  name->textColor = history ? kCouponSpent : kCouponDark;
  remark->setText(coupon.remark.value_or(""));
  remark->textColor = history ? kCouponSpent : kCouponDark;
  std::string format = couponLocalized("coupon_expired_text");
  // Puts the end time where the localized text has its placeholder; a missing time leaves that
  // place empty, and a text without the placeholder is shown unchanged.
  if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, coupon.endTime.value_or(""));
  expiry->setText(format);
  expiry->textColor = history ? kCouponSpent : kCouponBlue;

  const int64_t status = coupon.status.value_or(0);
  // Status 3 gets the expired stamp and status 2 the used one. Other values, a missing status and
  // rows of the available tab get none, and hidden is written either way because the row may be
  // reused.
  const bool stamped = history && (status == 2 || status == 3);
  stamp->hidden = !stamped;
  if (stamped) stamp->setImage(uikit::Image::named(status == 3 ? "image_coupon_expired" : "image_coupon_used"));
}

}  // namespace qf::mine
