/*
 * Runs the Home tab: it fetches the page's model, falls back to the cached one or to defaults, and
 * shows the result in a grouped table. Sections 0, 1 and 2 are the assets, function entries and
 * activities, drawn wholly as section headers; product classes start at section 3 and have rows.
 * After each load homePageData is set first, then refreshData derives sectionInfo, row counts and
 * heights, reloadCustomUI fills the header views that exist, and the table reloads. Replies tied
 * to a user are dropped if the user has changed since the request. Taps come back through blocks
 * and end in pushed pages, login steps and click statistics.
 */
#include "features/home/ZQRHomePageViewController.h"

#include <algorithm>
#include <any>
#include <mutex>

#include "features/home/ZQRHomeDownView.h"
#include "features/home/ZQRHomePageActivitiesView.h"
#include "features/home/ZQRHomePageFinancialTableViewCell.h"
#include "features/home/ZQRHomePageFuncEntryContainerView.h"
#include "features/home/ZQRHomePageSelfAssetsView.h"
#include "features/home/client/ZQRHomePageNetworkClient.h"
#include "features/wealth/ProductTaps.h"
#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "features/wealth/ZQRFixedFinacialDetailViewController.h"
#include "features/wealth/models/ZQRProjectModel.h"
#include "network/ZQRCacheDataManager.h"
#include "network/ZQRNetworkManager.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/SafeHandle.h"
#include "session/WebContainer.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::home {
namespace {

// Runs during static initialisation and registers the class under its name with its parent's name.
// Only that side effect matters; the variable itself is not read.
[[maybe_unused]] const bool registeredZQRHomePageViewController =
    platform::ClassRegistry::shared().registerType<ZQRHomePageViewController, uikit::ViewController>(
        "ZQRHomePageViewController", "ZQRBaseViewController");

using uikit::Color;
using uikit::Rect;

constexpr const char* kSelectIndexNotification = "NoticeFication_selectIndex";
constexpr const char* kNoProductLayout = "ZQRHomePageNoProductListSectionView";
// The height of one row of function entries. It is both the frame height given to the grid and the
// factor in heightForHeader, so the two must stay equal.
constexpr double kRowUnit = 79;
constexpr double kClassHeaderHeight = 44;
constexpr double kNoProductHeight = 85;
constexpr double kSafetyFooterHeight = 135;
constexpr double kEmptyFooterHeight = 81;

// The no-product notice: a white panel with one centred line.
uikit::LayoutLoad buildNoProductSection(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto view = std::make_shared<uikit::View>(Rect{0, 0, w, kNoProductHeight});
  view->backgroundColor = Color::white();
  auto label = std::make_shared<uikit::Label>(Rect{0, 30, w, 25});
  label->font = uikit::Font::system(14);
  label->textColor = Color::rgb(153, 153, 153);
  label->textAlignment = uikit::TextAlignment::Center;
  label->setText("暂无可购买的产品");
  view->addSubview(label);
  uikit::LayoutLoad load;
  load.topLevelObjects = {view};
  return load;
}

// An app string; "" when the table lacks the key.
std::string appString(const std::string& key) {
  std::string text = platform::Bundle::main().localizedString(key);
  // A missing key is recognised by getting the key itself back, so a translation that equals its
  // key also counts as missing.
  return text == key ? std::string() : text;
}

// rfind with position 0 can match only at the very start, so the rest of the text is not searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// False for a null class, a class without a list and one with an empty list. A true result does
// not mean that the entries in the list are non-null.
bool classListed(const std::optional<ZQRHomePageSingleClassModel>& c) {
  return c && c->productList && !c->productList->empty();
}

}  // namespace

// Gives "" when nobody is logged in. Requests keep this value and compare it when the reply comes,
// so a login, a logout or a change of account in between can be told apart.
std::string ZQRHomePageViewController::currentUser() {
  auto center = session::ZQRUserInfoCenter::share();
  return center->isUserLogin() ? center->userId() : std::string();
}

void ZQRHomePageViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The user centre is shared and outlives the page, so its callback must hold the page only
  // weakly.
  std::weak_ptr<ZQRHomePageViewController> weak = self();
  session::ZQRUserInfoCenter::share()->addTarget(std::shared_ptr<const void>(self()),
                                                 [weak](session::ZQRUserInfoCenter& center) {
                                                   auto page = weak.lock();
                                                   if (page && page->selfAssetsView)
                                                     page->selfAssetsView->loadLoginUserAssetsInfo(!center.eyeClose);
                                                 });
  // The order counts: createUI makes the page the table's data source, which reads sectionInfo,
  // and the fetch callbacks use homePageTableView without a null check.
  configDefaultData();
  createUI();
  getViewData();
}

void ZQRHomePageViewController::configDefaultData() {
  const std::string guess = shell::ZQRConstant::share()->h5_server_base_URL() + "/h5active/activelist.html";
  // The positions are relied on elsewhere: sectionHeaderClick uses 0 for current and 1 for fixed
  // deposits, and funcEntryTapped treats tag 102, index 2, as the guess entry.
  funEntrysDefaultInfo = {
      *ZQRBannerItemModel::modelWithPic("home_current", "native://currentDeposit", "", appString("module_name_current"), "", ""),
      *ZQRBannerItemModel::modelWithPic("home_reguar", "native://fixedDeposit", "", appString("module_name_regular"), "", ""),
      *ZQRBannerItemModel::modelWithPic("home_guess", "", guess, appString("module_name_guess"), "", ""),
  };
  numberOfFuncRows = 1;
  // One flag for each section: assets, functions, activities and the first product section.
  // Activities stay off until a model brings some; the last is on so that the no-product notice
  // has a place.
  sectionDefaultInfo = {true, true, false, true};
  sectionInfo = sectionDefaultInfo;
  activityViewHeight = 0;
  // viewWillAppear compares with this to notice a login or logout that took place while another
  // page was in front.
  preUserLoginStatus = session::ZQRUserInfoCenter::share()->isUserLogin();
  isFirstLoad = true;
  unavaliableProduct = true;
}

void ZQRHomePageViewController::createUI() {
  hideNavBar();
  // The tab's navigation controller was made before this page loaded, so it
  // has not heard yet that the page draws its own bar.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  createNavigationBarView();
  const double w = uikit::Screen::width();
  // The bar is 64 points high and the table starts at 44, so the bar covers the table's top 20
  // points. The assets header leaves the same 20 free through kUnderBarHeight.
  homePageTableView = std::make_shared<uikit::TableView>(Rect{0, 44, w, uikit::Screen::height() - 44},
                                                         uikit::TableView::Style::Grouped);
  homePageTableView->backgroundColor = Color::rgb(243, 243, 243);
  homePageTableView->separatorNone = true;
  homePageTableView->rowHeight = 95;
  homePageTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  homePageTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  homePageTableView->setTableFooterView(createEmptyTableViewFooterView());
  std::weak_ptr<ZQRHomePageViewController> weak = self();
  // The page owns the refresh header and the header owns this block, so a strong reference to the
  // page would form a cycle.
  refreshHeader = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->pullToRefresh();
  });
  homePageTableView->addSubview(refreshHeader);
  view()->addSubview(homePageTableView);
  // The table was added after the bar and would otherwise lie over its lower 20 points.
  view()->bringSubviewToFront(navBarView);
}

void ZQRHomePageViewController::createNavigationBarView() {
  navBarView = std::make_shared<uikit::View>(Rect{0, 0, uikit::Screen::width(), 64});
  navBarView->backgroundColor = Color::rgb(17, 123, 206);
  auto logo = uikit::Image::named("home_nav_logo");
  const uikit::Size size = logo ? logo->size() : uikit::Size{0, 0};
  // Centres the logo in the 44 points below the top 20. A logo 24 high gets y = 20 + (44 - 24) / 2
  // = 30. Without the image the view has no size.
  auto logoView = std::make_shared<uikit::ImageView>(
      Rect{(uikit::Screen::width() - size.width) / 2, 20 + (44 - size.height) / 2, size.width, size.height}, logo);
  navBarView->addSubview(logoView);
  view()->addSubview(navBarView);
}

// --- data flow

void ZQRHomePageViewController::reloadData() {
  ++reloads_;
  getViewData();
}

// The full load. A good reply is shown and cached; a failed one, or one of another type, falls
// back to the cache.
void ZQRHomePageViewController::getViewData() {
  const std::string user = currentUser();
  auto weak = std::weak_ptr<ZQRHomePageViewController>(self());
  auto task = ZQRHomePageNetworkClient::fetchHomePageStatePresenter(
      nullptr, [weak, user](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        // A reply for another user must be neither shown nor saved, since the model carries the
        // figures of the account that asked.
        if (!page || currentUser() != user) return;
        auto model = std::dynamic_pointer_cast<ZQRHomePageModel>(object);
        if (success && model) {
          page->showReply(model);
        } else {
          page->showCache();
        }
        // isFirstLoad is cleared in viewWillAppear, so this reports only for a reply that arrives
        // while it is still set. viewDidAppear reports on its own.
        if (page->isFirstLoad) page->uploadStatisticInfomation();
      });
  // The block keeps the task alive until the delay is over, then cancels it if there is no
  // network. With a network the request runs on.
  platform::RunLoop::main().postAfter(kReachabilityCheckDelay, [task] {
    if (task && !platform::Reachability::shared().isReachable()) task->cancel();
  });
}

void ZQRHomePageViewController::showReply(const std::shared_ptr<ZQRHomePageModel>& model) {
  // Must be set before reloadCustomUI, which reads it, and the sections must be derived before the
  // table asks for them again.
  homePageData = model;
  reloadCustomUI(true);
  homePageTableView->reloadData();
  saveModel();
}

// Shows the stored model after a failed fetch. Nothing stored, a value that is not a JSON object,
// or a dictionary the model rejects all end in a null model.
void ZQRHomePageViewController::showCache() {
  auto cached = network::ZQRCacheDataManager::loadData(network::ZQRCacheDataManager::kHomeModel);
  std::shared_ptr<ZQRHomePageModel> model;
  if (cached && cached->is_object()) {
    model = std::make_shared<ZQRHomePageModel>();
    if (!model->initWithDictionary(*cached)) model.reset();
  }
  // Assigned even when null, so without a usable cache the page goes over to the default entries
  // and the no-product notice.
  homePageData = model;
  reloadCustomUI(model != nullptr);
  homePageTableView->reloadData();
}

void ZQRHomePageViewController::saveModel() {
  if (homePageData)
    network::ZQRCacheDataManager::saveData(homePageData->dictionaryFromModel(),
                                           network::ZQRCacheDataManager::kHomeModel);
}

// Unlike getViewData, a failed pull leaves the page as it is and does not turn to the cache,
// because something is already on show.
void ZQRHomePageViewController::pullToRefresh() {
  reportExposeEvent();
  const std::string user = currentUser();
  auto weak = std::weak_ptr<ZQRHomePageViewController>(self());
  ZQRHomePageNetworkClient::fetchHomePageStatePresenter(
      nullptr, [weak, user](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Stands before the checks below, so the header stops refreshing for failed and dropped
        // replies too.
        if (page->refreshHeader) page->refreshHeader->endRefreshing();
        auto model = std::dynamic_pointer_cast<ZQRHomePageModel>(object);
        if (currentUser() != user || !success || !model) return;
        page->homePageData = model;
        page->reloadCustomUI(true);
        page->homePageTableView->reloadData();
        page->uploadStatisticInfomation();
        page->saveModel();
      });
}

// Three cases: the login state changed since the last appearance, the first appearance, and a
// plain return to the page.
void ZQRHomePageViewController::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  const bool loggedIn = session::ZQRUserInfoCenter::share()->isUserLogin();
  if (preUserLoginStatus != loggedIn) {
    if (loggedIn) {
      // A new login needs the full model, since more than the figures can depend on the user.
      getViewData();
    } else if (selfAssetsView) {
      // No request is needed after a logout: the view asks the session itself and swaps the
      // figures for the login part.
      selfAssetsView->reloadSelfAssetsWithData(homePageData);
    }
    preUserLoginStatus = loggedIn;
  } else if (isFirstLoad) {
    // viewDidLoad has already started the full load, so nothing more is fetched here.
    isFirstLoad = false;
  } else {
    // On a plain return only the parts likely to have moved are fetched: the figures, for a
    // logged-in user, and the safety footer.
    if (loggedIn) getHomePageUserAssets();
    getSaftyInfo();
  }
}

void ZQRHomePageViewController::viewDidAppear(bool animated) {
  ZQRBaseViewController::viewDidAppear(animated);
  uploadStatisticInfomation();
}

// Refreshes only the figures inside the model already shown. Without a model, or without a total
// in the reply, nothing changes.
void ZQRHomePageViewController::getHomePageUserAssets() {
  const std::string user = currentUser();
  auto weak = std::weak_ptr<ZQRHomePageViewController>(self());
  ZQRHomePageNetworkClient::fetchHomePageUserAssets(
      nullptr, [weak, user](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success || currentUser() != user) return;
        auto reply = std::dynamic_pointer_cast<ZQRHomePageAssetsModel>(object);
        if (!reply || !reply->assets || !page->homePageData) return;
        const auto& shown = page->homePageData->assets;
        // Lets `before` bind to something when no figures are shown. The comparison below tests
        // `shown` first, so this empty record is not compared.
        const ZQRHomePageAssetsModel none;
        const ZQRHomePageAssetsModel& before = shown ? *shown : none;
        // Earnings can move while the total stays: any changed figure redraws.
        if (shown && reply->getAllAssetsString() == before.getAllAssetsString() &&
            reply->getProceedsString() == before.getProceedsString() &&
            reply->getTotalProceedsString() == before.getTotalProceedsString())
          return;
        // `shown` and `before` refer to the record overwritten here, so the comparison has to be
        // finished by now.
        page->homePageData->assets = *reply;
        page->homePageTableView->reloadData();
        // The header shares this model but keeps its own copy of the figures, so it must be told.
        if (page->selfAssetsView) page->selfAssetsView->reloadSelfAssetsWithData(page->homePageData);
      });
}

void ZQRHomePageViewController::getSaftyInfo() {
  auto weak = std::weak_ptr<ZQRHomePageViewController>(self());
  ZQRHomePageNetworkClient::fetchSaftyInfoPresenter(
      nullptr, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success) return;
        auto reply = std::dynamic_pointer_cast<ZQRSaftyInfoModel>(object);
        // A successful reply of another type counts as no info and brings the empty footer; a
        // failed request has returned above and keeps the present one.
        page->showFooterFor(reply ? std::optional<ZQRSaftyInfoModel>(*reply) : std::nullopt);
      });
}

// Info without content is treated like none, so the table has the plain footer instead of an empty
// safety panel.
void ZQRHomePageViewController::showFooterFor(const std::optional<ZQRSaftyInfoModel>& info) {
  homePageTableView->setTableFooterView(info && !info->content.empty() ? createTableViewFooterView(*info)
                                                                       : createEmptyTableViewFooterView());
}

// Derives the state the table works from: entries, activities, row count, heights and one flag in
// sectionInfo per section. It changes no views, so reloadCustomUI and a table reload must follow.
void ZQRHomePageViewController::refreshData(bool hasModel) {
  funEntrysInfo.reset();
  avaliableActivitiesArray.reset();
  // Starts again from four flags, which also drops the extra product sections of the model before.
  sectionInfo = sectionDefaultInfo;
  if (!hasModel || !homePageData) {
    numberOfFuncRows = 1;
    activityViewHeight = activitiesViewHeight();
    // The defaults always show the no-product notice.
    unavaliableProduct = true;
    return;
  }
  funEntrysInfo = homePageData->functionsArray();
  numberOfFuncRows = 1;
  if (funEntrysInfo && !funEntrysInfo->empty()) {
    const uint64_t n = funEntrysInfo->size();
    // A missing or zero perNumber leaves perRow at 0, which skips the division below and keeps the
    // single row.
    const auto per = homePageData->functions ? homePageData->functions->perNumber.value_or(0) : 0;
    // Capped at n, so a short list makes one full row: 2 entries with perNumber 4 give perRow 2
    // and one row.
    const uint64_t perRow = std::min(n, static_cast<uint64_t>(per));
    // Rounds up: 7 entries at 3 to a row give 7 / 3 = 2, plus 1 for the rest, so 3 rows.
    if (perRow != 0) numberOfFuncRows = static_cast<int64_t>(n / perRow + (n % perRow ? 1 : 0));
  }
  avaliableActivitiesArray = homePageData->activitiesArray();
  sectionInfo[2] = avaliableActivitiesArray && !avaliableActivitiesArray->empty();
  // Must follow the assignment of avaliableActivitiesArray, from which the height is worked out.
  activityViewHeight = activitiesViewHeight();

  const auto& classes = homePageData->productClassList;
  // The default flags stay as they are here, with section 3 on for the notice.
  if (!classes || classes->empty()) {
    unavaliableProduct = true;
    return;
  }
  size_t empty = 0;
  for (size_t i = 0; i < classes->size(); ++i) {
    const bool listed = classListed((*classes)[i]);
    if (!listed) ++empty;
    // The first class takes the slot that is already there and the others are appended, so class i
    // is always section i + 3. With listed, empty, listed the flags from section 3 on are true,
    // false, true.
    if (i == 0) {
      sectionInfo[3] = listed;
    } else {
      sectionInfo.push_back(listed);
    }
  }
  if (empty < classes->size()) {
    unavaliableProduct = false;
  } else {
    unavaliableProduct = true;
    // With every class empty only one notice is wanted. Three empty classes have made 6 flags;
    // they are cut to 4 and section 3 is turned on again.
    sectionInfo.resize(4);
    sectionInfo[3] = true;
  }
}

// Stores the height as well as returning it, since heightForHeader and createActivitiesView read
// the member.
double ZQRHomePageViewController::activitiesViewHeight() {
  activityViewHeight =
      homePageData ? ZQRHomePageModel::activitiesViewHeightWithActivitiesArray(avaliableActivitiesArray) : 0;
  return activityViewHeight;
}

// Derives the state, then fills the header views. They are made on demand by viewForHeader, so one
// that does not exist yet is skipped.
void ZQRHomePageViewController::reloadCustomUI(bool hasModel) {
  refreshData(hasModel);
  const bool model = hasModel && homePageData;
  if (funcEntryView) {
    // Uses the same test on funEntrysInfo as funcEntryTapped. If the two differed, a tapped tag
    // could be looked up in the wrong list.
    if (model && funEntrysInfo && !funEntrysInfo->empty() && homePageData->functions) {
      funcEntryView->reloadWithFuncs(*homePageData->functions);
    } else {
      funcEntryView->reloadWithDefaultFuncs(funEntrysDefaultInfo);
    }
  }
  if (selfAssetsView) {
    if (model) {
      selfAssetsView->reloadSelfAssetsWithData(homePageData);
    } else {
      selfAssetsView->loadNoDataView();
    }
  }
  // Without a list the section is off, so the old tiles may stay in the view unseen.
  if (avaliableActivitiesArray && activitiesView)
    activitiesView->reloadDataWith(*avaliableActivitiesArray, activityViewHeight);
  showFooterFor(model ? homePageData->saftyInfo : std::nullopt);
}

// --- table

const ZQRHomePageSingleClassModel* ZQRHomePageViewController::productClass(int section) const {
  // Section 3 is class 0. The result points into homePageData and must not be kept past a change
  // of the model; it is null for a section without a class.
  if (!homePageData || !homePageData->productClassList || section < 3) return nullptr;
  const auto& classes = *homePageData->productClassList;
  const size_t index = static_cast<size_t>(section - 3);
  if (index >= classes.size() || !classes[index]) return nullptr;
  return &*classes[index];
}

std::shared_ptr<wealth::ZQRProjectModel> ZQRHomePageViewController::product(uikit::IndexPath indexPath) const {
  // Goes through productClass, so sections 0 to 2 and null classes end in a null result.
  const auto* c = productClass(indexPath.section);
  if (!c || !c->productList || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= c->productList->size())
    return nullptr;
  const auto& entry = (*c->productList)[indexPath.row];
  // Returns a copy, so a detail page that receives it cannot change the model shown here. A null
  // entry still has a row but gives no product.
  return entry ? std::make_shared<wealth::ZQRProjectModel>(*entry) : nullptr;
}

int ZQRHomePageViewController::numberOfSections(uikit::TableView&) { return static_cast<int>(sectionInfo.size()); }

int ZQRHomePageViewController::numberOfRows(uikit::TableView&, int section) {
  // The first three sections live in their headers and have no rows. When the no-product notice is
  // up, section 3 is on but its class has no products, so it has 0 rows as well.
  if (section < 3 || section >= static_cast<int>(sectionInfo.size()) || !sectionInfo[section]) return 0;
  const auto* c = productClass(section);
  return c && c->productList ? static_cast<int>(c->productList->size()) : 0;
}

std::shared_ptr<uikit::TableViewCell> ZQRHomePageViewController::cellForRow(uikit::TableView& table,
                                                                           uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRHomePageFinancialTableViewCell>(
      table.dequeueReusableCell("ZQRHomePageFinancialTableViewCell"));
  if (!cell) cell = ZQRHomePageFinancialTableViewCell::loadFromLayout();
  // Rows count from 0, so in a section of 3 the row with index 2 is the last and hides its line.
  // Set on both branches because a reused cell keeps its former state.
  if (cell->sepLineView) cell->sepLineView->hidden = indexPath.row + 1 == numberOfRows(table, indexPath.section);
  cell->loadHomePageFinancialTableViewCell(product(indexPath));
  return cell;
}

double ZQRHomePageViewController::heightForHeader(uikit::TableView&, int section) {
  // viewForHeader makes the same test, so a section that is off has no header view and only 1
  // point of height.
  if (section < 0 || section >= static_cast<int>(sectionInfo.size()) || !sectionInfo[section]) return 1;
  switch (section) {
    case 0:
      // With the strip the header needs 20 + 30 + 100 = 150 of the 164 points; without it 20 + 100
      // fills the 120. createSelfAssetsView sets the same two heights and must change with this.
      return homePageData && homePageData->topInfo ? 164 : 120;
    case 1:
      // Three rows of entries give 3 * 79 = 237.
      return static_cast<double>(numberOfFuncRows) * kRowUnit;
    case 2:
      return activityViewHeight;
    case 3:
      return unavaliableProduct ? kNoProductHeight : kClassHeaderHeight;
    default:
      return kClassHeaderHeight;
  }
}

double ZQRHomePageViewController::heightForFooter(uikit::TableView&, int section) {
  // A visible section is followed by a gap of 10 points, a hidden one by 1.
  return section >= 0 && section < static_cast<int>(sectionInfo.size()) && sectionInfo[section] ? 10 : 1;
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::viewForHeader(uikit::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sectionInfo.size()) || !sectionInfo[section]) return nullptr;
  if (section == 0) return createSelfAssetsView();
  if (section == 1) return createFuncsEntryView();
  if (section == 2) return createActivitiesView();
  const bool noClasses = !homePageData || !homePageData->productClassList || homePageData->productClassList->empty();
  // In both cases refreshData has left only the four basic sections, so the notice can appear only
  // once, in section 3.
  if (noClasses || unavaliableProduct) return createProductClassHeaderViewWithNoData();
  const auto* c = productClass(section);
  if (!c || !c->productList || c->productList->empty()) return nullptr;
  return createFinancesHeaderViewWithTitleInfo(*c, section);
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::createSelfAssetsView() {
  // Made once and kept, so the labels and tap blocks survive table reloads. Later calls only
  // adjust the frame.
  if (!selfAssetsView) {
    selfAssetsView = ZQRHomePageSelfAssetsView::loadFromLayout();
    if (!selfAssetsView) return nullptr;
    // The page owns the view and the view owns these blocks, so they hold the page weakly.
    std::weak_ptr<ZQRHomePageViewController> weak = self();
    selfAssetsView->clickAssetsViewBlock = [weak](const std::string& h, const std::string& t, const std::string& n) {
      if (auto page = weak.lock()) page->assetsAreaTapped(h, t, n);
    };
    selfAssetsView->userLoginBlock = [weak] {
      if (auto page = weak.lock()) page->loginTapped();
    };
    selfAssetsView->topInfoViewBlock = [weak](const std::string& h, const std::string& t, const std::string& n) {
      if (auto page = weak.lock()) page->topInfoTapped(h, t, n);
    };
  }
  // Set on each call because the strip can come or go with a new model.
  selfAssetsView->setFrame({0, 0, homePageTableView->bounds().width(),
                            homePageData && homePageData->topInfo ? 164.0 : 120.0});
  return selfAssetsView;
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::createFuncsEntryView() {
  if (!funcEntryView) {
    // The grid takes its row height from this frame for good, so it must be one row high even when
    // the model will bring more.
    funcEntryView = ZQRHomePageFuncEntryContainerView::initWithFrame(
        {0, 0, homePageTableView->bounds().width(), kRowUnit}, funEntrysDefaultInfo);
    std::weak_ptr<ZQRHomePageViewController> weak = self();
    funcEntryView->funcEntryActionBlock = [weak](int64_t tag) {
      if (auto page = weak.lock()) page->funcEntryTapped(tag);
    };
  }
  return funcEntryView;
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::createActivitiesView() {
  if (!activitiesView) {
    // The list may be unset at this point, so an empty one stands in. Later changes reach the view
    // through reloadCustomUI.
    activitiesView = ZQRHomePageActivitiesView::initWithFrame(
        {0, 0, homePageTableView->bounds().width(), activityViewHeight},
        avaliableActivitiesArray.value_or(std::vector<ZQRBannerItemModel>{}));
    std::weak_ptr<ZQRHomePageViewController> weak = self();
    activitiesView->activitiesActionBlock = [weak](int64_t index) {
      if (auto page = weak.lock()) page->activityTapped(index);
    };
  }
  return activitiesView;
}

// Makes a new header on each call, holding the title, the accent bar and, when the class has more
// products than are listed, a tappable "more" mark.
std::shared_ptr<uikit::View> ZQRHomePageViewController::createFinancesHeaderViewWithTitleInfo(
    const ZQRHomePageSingleClassModel& info, int section) {
  const double w = homePageTableView->bounds().width();
  auto header = std::make_shared<uikit::View>(Rect{0, 0, w, kClassHeaderHeight});
  header->backgroundColor = Color::white();
  auto title = std::make_shared<uikit::Label>(Rect{13, 14, w - 13, 16});
  title->font = uikit::Font::system(16);
  title->setText(info.className);
  auto accent = std::make_shared<uikit::View>(Rect{0, 14, 2.5, 16});
  accent->backgroundColor = Color::rgb(37, 145, 255);
  auto line = std::make_shared<uikit::View>(Rect{0, 43.5, w, 0.5});
  line->backgroundColor = Color::rgb(226, 226, 226);
  auto more = std::make_shared<uikit::Label>(Rect{w - 57, 0, 28, kClassHeaderHeight});
  more->font = uikit::Font::system(12);
  more->textColor = Color::rgb(153, 153, 153);
  more->textAlignment = uikit::TextAlignment::Center;
  more->setText(appString("more_text"));
  auto arrowImage = uikit::Image::named("disclosure-indicator");
  const uikit::Size size = arrowImage ? arrowImage->size() : uikit::Size{0, 0};
  auto arrow = std::make_shared<uikit::ImageView>(
      Rect{w - 15 - size.width, (kClassHeaderHeight - size.height) / 2, size.width, size.height}, arrowImage);
  // True when the class holds more than the page lists: 3 listed of 5 gives true, 3 of 3 false. A
  // missing total counts as 0 and so gives false.
  const bool hasMore = static_cast<int64_t>(info.productList ? info.productList->size() : 0) < info.totalCount.value_or(0);
  more->hidden = !hasMore;
  arrow->hidden = !hasMore;
  for (const auto& v : std::vector<std::shared_ptr<uikit::View>>{title, accent, line, more, arrow}) header->addSubview(v);
  if (hasMore) {
    // The tag carries the section to sectionHeaderClick, which takes off kClassHeaderTagOffset to
    // get the class index. The base and the offset must be changed together.
    header->tag = kClassHeaderTagBase + section;
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    std::weak_ptr<ZQRHomePageViewController> weak = self();
    // The header owns the recognizer and the recognizer owns this action, so a strong reference
    // back would keep the header alive for good.
    std::weak_ptr<uikit::View> weakHeader = header;
    tap->addAction([weak, weakHeader](uikit::GestureRecognizer&) {
      auto page = weak.lock();
      auto h = weakHeader.lock();
      if (page && h) page->sectionHeaderClick(h->tag);
    });
    header->addGestureRecognizer(tap);
  }
  return header;
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::createProductClassHeaderViewWithNoData() {
  static std::once_flag once;
  // The layout must be registered before the load below; doing it here once spares other code from
  // knowing about it.
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kNoProductLayout, buildNoProductSection); });
  auto view = uikit::LayoutResources::load(kNoProductLayout, self()).first();
  if (!view) return nullptr;
  view->backgroundColor = Color::white();
  view->setFrame({0, 0, homePageTableView->bounds().width(), kNoProductHeight});
  return view;
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::createTableViewFooterView(const ZQRSaftyInfoModel& info) {
  // The safety panel is the first object of the layout; the plain footer is the third.
  auto footer = std::dynamic_pointer_cast<ZQRHomeDownView>(ZQRHomeDownView::loadLayout().first());
  if (!footer) return nullptr;
  footer->setFrame({0, 0, homePageTableView->bounds().width(), kSafetyFooterHeight});
  footer->refreshWithData(info);
  return footer;
}

std::shared_ptr<uikit::View> ZQRHomePageViewController::createEmptyTableViewFooterView() {
  auto load = ZQRHomeDownView::loadLayout();
  // Index 2 is read next, so the layout must hold at least 3 objects. Otherwise the table gets no
  // footer.
  if (load.topLevelObjects.size() < 3) return nullptr;
  auto footer = load.topLevelObjects[2];
  // Falls back to the screen's width when the table does not exist.
  footer->setFrame({0, 0, homePageTableView ? homePageTableView->bounds().width() : uikit::Screen::width(),
                    kEmptyFooterHeight});
  return footer;
}

// --- taps

void ZQRHomePageViewController::showADWebPage(const std::shared_ptr<ZQRBannerItemModel>& ad) {
  if (!ad) return;
  auto handler = std::make_shared<shell::ZQRBannerClickHandler>();
  handler->handleClick(ad, navigationController());
}

void ZQRHomePageViewController::openItem(const std::shared_ptr<ZQRBannerItemModel>& item,
                                         const std::optional<std::string>& widgetName) {
  auto handler = std::make_shared<shell::ZQRBannerClickHandler>();
  // The name is attached to the handler itself, so it has to be set before handleClick.
  if (widgetName) shell::setZqr_widget_name(std::shared_ptr<const void>(handler), *widgetName);
  handler->handleClick(item, navigationController());
}

// Turns a tag back into an index, 100 being the first entry, and looks it up in the model's
// entries if there are any, else in the defaults.
void ZQRHomePageViewController::funcEntryTapped(int64_t tag) {
  // Keeps the subtraction from going below zero, which would become a huge index in the cast to
  // size_t.
  if (tag < 100) return;
  const auto index = static_cast<size_t>(tag - 100);
  if (funEntrysInfo && !funEntrysInfo->empty()) {
    if (index >= funEntrysInfo->size()) return;
    openItem(std::make_shared<ZQRBannerItemModel>((*funEntrysInfo)[index]));
    return;
  }
  if (index >= funEntrysDefaultInfo.size()) return;
  // Tested only among the defaults: in the model's list index 2 can be any entry, so it gets no
  // special event.
  if (tag == 102) {
    shell::ZQRStatistic::zqr_clickName("IdHomePageClickProductNavGuess", std::string("IdGuessingZoneShowCount"));
    openItem(std::make_shared<ZQRBannerItemModel>(funEntrysDefaultInfo[index]), std::string("IdGuessingZoneShowCount"));
    return;
  }
  openItem(std::make_shared<ZQRBannerItemModel>(funEntrysDefaultInfo[index]));
}

void ZQRHomePageViewController::assetsAreaTapped(const std::string& httpUrl, const std::string& title,
                                                 const std::string& nativeUrl) {
  auto item = ZQRBannerItemModel::modelWithPic("", nativeUrl, httpUrl, title, "", "");
  // The click event names the page the address leads to. Any other address is opened without an
  // event.
  if (startsWith(nativeUrl, "native://minePage")) {
    shell::ZQRStatistic::zqr_clickName("IdHomePageClickSelfAssets", std::string("ZQRMineViewController"));
  } else if (startsWith(nativeUrl, "native://wealthPage")) {
    shell::ZQRStatistic::zqr_clickName("IdHomePageClickSelfAssets", std::string("ZQRWealthListViewController"));
  }
  openItem(item);
}

void ZQRHomePageViewController::loginTapped() {
  shell::ZQRStatistic::zqr_clickName("IdHomePageClickSelfLogin", std::string("IdLoginVcShow"));
  std::weak_ptr<ZQRHomePageViewController> weak = self();
  // The figures are asked for only after a result of kind 1, and only from the callback of
  // configUserInfoBlock. Any other kind changes nothing here.
  session::SafeHandle::presentWithStep(1, [weak](int kind, const nlohmann::json&) {
    if (kind != 1) return;
    session::SafeHandle::configUserInfoBlock([weak](const auto&) {
      if (auto page = weak.lock()) page->getHomePageUserAssets();
    });
  });
}

void ZQRHomePageViewController::topInfoTapped(const std::string& httpUrl, const std::string& title,
                                              const std::string& nativeUrl) {
  std::weak_ptr<ZQRHomePageViewController> weak = self();
  // A native address wins over the web address. One that matches neither prefix below does
  // nothing, and httpUrl is not tried.
  if (!nativeUrl.empty()) {
    if (startsWith(nativeUrl, "native://userAuth")) {
      shell::ZQRStatistic::zqr_clickName("IdHomePageClickAuth", std::string("IdRealNameVc"));
      // The whole model is loaded again whatever the result, since the strip itself may change
      // after this step.
      session::SafeHandle::presentWithStep(0, [weak](int, const nlohmann::json&) {
        if (auto page = weak.lock()) page->getViewData();
      });
    } else if (startsWith(nativeUrl, "native://riskTest")) {
      shell::ZQRStatistic::zqr_clickName("IdHomePageClickRiskTest", std::string("ZQRRiskEvaluationViewController"));
      session::SafeHandle::share()->setAwaysRisk(true);
      session::SafeHandle::presentWithStep(0, [weak](int kind, const nlohmann::json&) {
        // Kind 1 also posts the select-index notification with the number 1. The reload that
        // follows does not depend on the kind.
        if (kind == 1)
          platform::NotificationCenter::defaultCenter().post(
              {kSelectIndexNotification, std::any(nlohmann::json(1)), nullptr, {}});
        if (auto page = weak.lock()) page->getViewData();
      });
    }
    return;
  }
  // Only what isWebAddress accepts reaches the web container; an empty or other address ends the
  // tap quietly.
  if (httpUrl.empty() || !shell::ZQRBannerClickHandler::isWebAddress(httpUrl)) return;
  auto nav = navigationController();
  if (!nav) return;
  auto page = session::webContainer()->createWebViewWithUrl(httpUrl, title);
  if (!page) return;
  page->hidesBottomBarWhenPushed = true;
  const std::string widget = shell::zqr_widget_name(self());
  // Passes the page's widget name on only when it differs from the class name.
  if (widget != className()) shell::setZqr_widget_name(std::shared_ptr<const void>(page), widget);
  nav->push(page, true);
}

void ZQRHomePageViewController::activityTapped(int64_t index) {
  // The index comes from the activities view and is checked against the current list, which a
  // reload may have replaced since the view was filled.
  if (!avaliableActivitiesArray || index < 0 || static_cast<size_t>(index) >= avaliableActivitiesArray->size()) return;
  const auto& entry = (*avaliableActivitiesArray)[static_cast<size_t>(index)];
  openItem(std::make_shared<ZQRBannerItemModel>(entry));
  shell::ZQRStatistic::zqr_clickName("IdHomePageClickActivity", std::nullopt,
                                     {{"adid", entry.code}, {"tar_url", entry.httpUrl}});
}

void ZQRHomePageViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  // Done first, so the row does not stay highlighted on any of the early returns below.
  table.deselectRow(indexPath, true);
  auto item = product(indexPath);
  if (!item) return;
  // A product's web address takes precedence over its type: with one set, no native detail page is
  // opened.
  if (!item->httpUrl.empty()) {
    shell::ZQRStatistic::zqr_clickName("IdHomePageClickFastInvest", std::nullopt, {{"tar_url", item->httpUrl}});
    transferToWebViewControllerWithOriginalUrl(item->httpUrl, item->displayName, std::nullopt);
    return;
  }
  // Type 1 opens the fixed detail page and type 4 the current one. Other types have no page here,
  // so the tap ends without an event.
  if (item->projectType != 1 && item->projectType != 4) return;
  const nlohmann::json params = {{"vendorcode", item->venderCode}, {"displaycode", item->displayCode}};
  auto nav = navigationController();
  if (item->projectType == 1) {
    shell::ZQRStatistic::zqr_clickName("IdHomePageClickFastInvest", std::string(wealth::producttaps::kFixedDetailPage),
                                       params);
    auto page = std::make_shared<wealth::ZQRFixedFinacialDetailViewController>();
    // The fixed page receives the whole product, a copy made by product(), while the current page
    // below receives only the display code.
    page->setProjectBaseDetailMoel(item);
    shell::ZQRBannerClickHandler::pushHidingTabBar(nav, page);
  } else {
    shell::ZQRStatistic::zqr_clickName("IdHomePageClickFastInvest",
                                       std::string(wealth::producttaps::kCurrentDetailPage), params);
    auto page = std::make_shared<wealth::ZQRCurrentFinancialVC>();
    page->setDisplayCode(item->displayCode);
    shell::ZQRBannerClickHandler::pushHidingTabBar(nav, page);
  }
}

void ZQRHomePageViewController::transferToWebViewControllerWithOriginalUrl(
    const std::string& url, const std::string& title, const std::optional<std::string>& statisInfo) {
  wealth::producttaps::openWebPage(url, title, statisInfo, navigationController());
}

void ZQRHomePageViewController::sectionHeaderClick(int64_t tag) {
  if (!homePageData || !homePageData->productClassList) return;
  // The tag was set from the section when the header was made. The model may have been replaced
  // since, so the index is checked again.
  const int64_t index = tag - kClassHeaderTagOffset;
  const auto& classes = *homePageData->productClassList;
  if (index < 0 || static_cast<size_t>(index) >= classes.size() || !classListed(classes[index])) return;
  // classListed has made sure the list is not empty, so front() is valid, but the entry itself can
  // still be null.
  const auto& first = classes[index]->productList->front();
  if (!first) return;
  size_t entry;
  // The first product's type stands for the whole class. Type 4 leads to default entry 0, type 1
  // to entry 1, the positions set in configDefaultData.
  if (first->projectType == 4) {
    entry = 0;
    // Written to the stored default entry and not to a copy, so the new title stays for later uses
    // of the defaults.
    funEntrysDefaultInfo[0].title = "活期理财";
  } else if (first->projectType == 1) {
    entry = 1;
    funEntrysDefaultInfo[1].title = "定期理财";
  } else {
    return;
  }
  openItem(std::make_shared<ZQRBannerItemModel>(funEntrysDefaultInfo[entry]));
}

// Reports what the page has to show, whether or not it is scrolled into view: header views count
// once they have been created, the rest once the model holds them.
void ZQRHomePageViewController::uploadStatisticInfomation() {
  if (funcEntryView) shell::ZQRStatistic::zqr_exposeName("IdHomePageProductNav");
  if (selfAssetsView)
    shell::ZQRStatistic::zqr_exposeName(session::ZQRUserInfoCenter::share()->isUserLogin() ? "IdHomePageSelfAssets"
                                                                                           : "IdHomePageSelfLogin");
  if (!homePageData) return;
  if (homePageData->activities)
    for (const auto& entry : *homePageData->activities)
      // A null entry shows no tile, so it is not exposed either.
      if (entry) shell::ZQRStatistic::zqr_exposeName("IdHomePageActivityExpose", {{"adid", entry->code}});
  if (homePageData->saftyInfo) shell::ZQRStatistic::zqr_exposeName("IdHomePageSaftyExpose");
  // The strip is reported only for the two native links that topInfoTapped acts on; other links
  // send no event.
  if (homePageData->topInfo && !homePageData->topInfo->nativeUrl.empty()) {
    const auto& link = homePageData->topInfo->nativeUrl;
    if (startsWith(link, "native://userAuth")) shell::ZQRStatistic::zqr_exposeName("IdHomePageShowCertifyCount");
    if (startsWith(link, "native://riskTest")) shell::ZQRStatistic::zqr_exposeName("IdHomePageShowRiskTest");
  }
}

}  // namespace qf::home
