/*
 * Runs a page made of one table with up to three kinds of section: a strip of tiles, banners, and
 * news under a category header. It first shows the cached or default page record and then asks the
 * server for a fresh one; both go through procFinderPageData, which rebuilds the section list and
 * the news state. Further news pages and category changes go through loadMessageNewsWithCategory
 * and applyNews, which touch the news section alone. Two counters, loadNewsTaskIdentifier and
 * pageGeneration_, decide whether a late news reply may still change the list.
 */
#include "features/home/ZQRFinderViewController.h"

#include <any>
#include <cstdio>
#include <mutex>

#include "features/home/ZQRFinderBannerCell.h"
#include "features/home/ZQRFinderNewsListCell.h"
#include "features/home/client/ZQRFinderNetworkClient.h"
#include "features/home/client/ZQRMessageNewsListPageModel.h"
#include "features/home/client/ZQRMessageNewsNetworkClient.h"
#include "network/ZQRCacheDataManager.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/SafeHandle.h"
#include "session/WebContainer.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"

namespace qf::home {
namespace {

// Present for its side effect: the class is registered by name during static initialization,
// before any page is made. Nothing reads the flag, hence maybe_unused.
[[maybe_unused]] const bool registeredZQRFinderViewController =
    platform::ClassRegistry::shared().registerType<ZQRFinderViewController, uikit::ViewController>(
        "ZQRFinderViewController", "ZQRBaseViewController");

// Notifications are matched by name, so this spelling must stay the same as the one observers use.
constexpr const char* kFinderSelectIndexNotification = "NoticeFication_selectIndex";

uikit::LayoutLoad buildFinderPage(const std::shared_ptr<uikit::Responder>&) {
  auto table = std::make_shared<uikit::TableView>(uikit::Screen::bounds(), uikit::TableView::Style::Grouped);
  table->backgroundColor = uikit::Color::rgb(243, 244, 248);
  table->separatorNone = true;
  uikit::LayoutLoad load;
  load.topLevelObjects = {table};
  load.connect("tableView", std::shared_ptr<uikit::View>(table));
  return load;
}

}  // namespace

void ZQRFinderViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildFinderPage); });
  // A missing outlet ends the setup here, so no header, footer or data load follows.
  auto table = uikit::LayoutResources::load(kLayoutName, self()).outlet<uikit::TableView>("tableView");
  if (!table) return;
  table->setFrame(view()->bounds());
  view()->addSubview(table);
  table->pinEdges(view());
  // tableView is a weak reference; the view hierarchy, which took the table two steps above, keeps
  // it alive. Other methods therefore lock it before use.
  tableView = table;
  configNavTitle("发现");
  table->scrollsToTop = true;
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));

  // The header and footer sit in the page's own table, so a strong capture in their blocks would
  // form a cycle and the page would not be freed.
  std::weak_ptr<ZQRFinderViewController> weak = self();
  refreshHeader = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) {
      page->reloadNews();
      page->reportExposeEvent();
    }
  });
  if (refreshHeader->lastUpdatedTimeLabel()) refreshHeader->lastUpdatedTimeLabel()->hidden = true;
  table->addSubview(refreshHeader);
  loadMoreFooter = ui::PlDIYAutoFooter::pullOnlyFooterWithRefreshingBlock([weak] {
    // Reads categoryId when the pull happens, so it follows a category change made after the
    // footer was built.
    if (auto page = weak.lock()) page->loadMessageNewsWithCategory(page->categoryId, true);
  });
  table->addSubview(loadMoreFooter);

  // Fills the table before the network answers. It is not written back to the cache, so default
  // data does not end up stored as if it were a server reply.
  procFinderPageData(loadDefaultFinderPageData(), false);
  reloadNews();
}

// The cache is used if it holds a JSON object that the model accepts. An absent or unreadable
// record falls back to the built-in data.
std::shared_ptr<ZQRFinderPageModel> ZQRFinderViewController::loadDefaultFinderPageData() {
  auto cached = network::ZQRCacheDataManager::loadData(network::ZQRCacheDataManager::kFinderPageModel);
  if (cached && cached->is_object()) {
    auto model = std::make_shared<ZQRFinderPageModel>();
    if (model->initWithDictionary(*cached)) return model;
  }
  return ZQRFinderPageModel::modelWithDefaultData();
}

void ZQRFinderViewController::endFooter(bool noMore) {
  // Kept even when there is no footer, because loadMessageNewsWithCategory reads it to refuse
  // further pages.
  noMoreRecords = noMore;
  if (!loadMoreFooter) return;
  if (noMore) {
    loadMoreFooter->endRefreshingWithNoMoreData();
  } else {
    loadMoreFooter->resetNoMoreData();
  }
}

// Replaces the whole page state from one record: news, category, paging and sections. The table is
// reloaded after these are set, since its callbacks read them. A null record changes nothing. The
// show counts are sent on each fill, so a cached page and the server page that follows count
// separately.
void ZQRFinderViewController::procFinderPageData(const std::shared_ptr<ZQRFinderPageModel>& record, bool needCache) {
  if (!record) return;
  data = record;
  newsArray.clear();
  if (record->messageNewsPage && record->messageNewsPage->dataList())
    newsArray = *record->messageNewsPage->dataList();
  categoryId = record->messageNewsColumnMeta ? record->messageNewsColumnMeta->defaultCategoryId : std::nullopt;
  // Four items or fewer are taken as the last page; with five the footer stays open for page 2.
  // applyNews uses the same limit.
  endFooter(newsArray.size() <= 4);
  // The shown news are page 1, whatever page the list had reached.
  nextFetchPageNo = 2;

  // A position in this list is the table's section number, and absent kinds take no slot. With
  // tiles and news but no banners, news is section 1; with banners it is section 2. Code that
  // needs a section must therefore look it up.
  sections.clear();
  if (record->topItems && !record->topItems->empty()) {
    sections.push_back(kTopItems);
    shell::ZQRStatistic::zqr_exposeName("IdFinderTopViewShowCount");
  }
  if (record->banners && !record->banners->empty()) {
    sections.push_back(kBanners);
    shell::ZQRStatistic::zqr_exposeName("IdFinderBannarsShowCount");
  }
  // The section depends on the news page being present, not on it having items, so an empty list
  // still gets its section and header.
  if (record->messageNewsPage) {
    sections.push_back(kNews);
    shell::ZQRStatistic::zqr_exposeName("IdFinderNewsListShowCount");
  }
  if (auto table = tableView.lock()) table->reloadData();
  if (needCache)
    network::ZQRCacheDataManager::saveData(record->dictionaryFromModel(), network::ZQRCacheDataManager::kFinderPageModel);
}

// Fetches the whole page record, on start and on pull to refresh. A failed fetch leaves the shown
// page and its news state as they were.
void ZQRFinderViewController::reloadNews() {
  std::weak_ptr<ZQRFinderViewController> weak = self();
  ZQRFinderNetworkClient::fetchFinderPageWithStatePresenter(
      network::ZQRNetworkErrorMessagePresenter::initWithMessage(view()),
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Comes before the success test, so the header also stops spinning after a failure.
        if (page->refreshHeader) page->refreshHeader->endRefreshing();
        auto record = std::dynamic_pointer_cast<ZQRFinderPageModel>(object);
        if (!success || !record) return;
        // News replies asked for under the old page no longer fit the list.
        ++page->pageGeneration_;
        // The news reply that this new generation shuts out returns before it can stop the footer,
        // so the footer is stopped here.
        if (page->loadMoreFooter && page->loadMoreFooter->isRefreshing()) page->loadMoreFooter->endRefreshing();
        page->procFinderPageData(record, true);
      });
}

// Asks for one page of a category's news: page 1 for a category change, nextFetchPageNo for
// loading more. Neither the category nor the page number is changed here; applyNews does that once
// items have come, so a failed request leaves the list and its paging intact.
void ZQRFinderViewController::loadMessageNewsWithCategory(std::optional<int64_t> category, bool loadMore) {
  int64_t pageNo = 1;
  if (loadMore) {
    if (noMoreRecords) {
      // The pull has already set the footer refreshing, so it has to be ended even though no
      // request goes out.
      endFooter(true);
      return;
    }
    pageNo = nextFetchPageNo;
  }
  const auto* meta = data && data->messageNewsColumnMeta ? &*data->messageNewsColumnMeta : nullptr;
  if (!meta || !meta->columnId || !meta->defaultCategoryId || !category) {
    // Without both ids no page can be asked for.
    endFooter(true);
    return;
  }
  // Each request takes a new number, and a reply counts if its number is still the latest. If
  // category A is asked for as task 5 and B as task 6, a late reply to 5 is dropped and cannot
  // overwrite B. The generation is copied too, as a page reload does not change the task number.
  const uint64_t task = ++loadNewsTaskIdentifier;
  const uint64_t generation = pageGeneration_;
  std::weak_ptr<ZQRFinderViewController> weak = self();
  ZQRMessageNewsNetworkClient::fetchMessageNewsWithColumnId(
      *meta->columnId, *category, pageNo, kPageSize, network::ZQRNetworkErrorMessagePresenter::initWithMessage(view()),
      [weak, task, generation, category, loadMore](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || page->loadNewsTaskIdentifier != task || page->pageGeneration_ != generation) return;
        // Stops the footer on failure as well. After a failed page 3, nextFetchPageNo is still 3,
        // so the next pull asks for the same page.
        if (page->loadMoreFooter) page->loadMoreFooter->endRefreshing();
        if (!success) return;
        page->applyNews(object, category, loadMore);
      });
}

// Merges a news reply into the list: more items are appended, a category change replaces the list.
// Both need a non-empty reply, a live table and a news section.
void ZQRFinderViewController::applyNews(const std::shared_ptr<model::ZQRNetworkModel>& object,
                                        std::optional<int64_t> category, bool loadMore) {
  auto record = std::dynamic_pointer_cast<ZQRMessageNewsListPageModel>(object);
  const auto* items = record && record->dataList() ? &*record->dataList() : nullptr;
  auto table = tableView.lock();
  const int section = findTypeSection(kNews);
  if (items && !items->empty() && table && section >= 0) {
    if (loadMore) {
      // Taken before the insert, so it is the row of the first new item. With 10 rows shown and 3
      // arriving, rows 10 to 12 are inserted and the table scrolls to row 10. The 3 items then
      // close the footer below.
      const int first = static_cast<int>(newsArray.size());
      // The list grows before insertRows, because numberOfRows reports its size and must already
      // include the new rows.
      newsArray.insert(newsArray.end(), items->begin(), items->end());
      std::vector<uikit::IndexPath> rows;
      for (int i = 0; i < static_cast<int>(items->size()); ++i) rows.push_back({section, first + i});
      table->insertRows(rows, uikit::TableView::RowAnimation::None);
      ++nextFetchPageNo;
      table->scrollToRow({section, first}, uikit::TableView::ScrollPosition::Bottom, true);
    } else {
      newsArray = *items;
      // Set before the section reload, because viewForHeader passes categoryId to the new header,
      // which marks the selected category from it.
      categoryId = category;
      table->reloadSection(section, uikit::TableView::RowAnimation::None);
      // Page 1 of the new category is on show now, whatever page the former one had reached.
      nextFetchPageNo = 2;
      table->scrollToRow({section, 0}, uikit::TableView::ScrollPosition::Top, true);
    }
  }
  // A reply of another type or without a list also counts as the end.
  endFooter(!items || items->size() <= 4);
}

// Gives 0 for a section outside the list, so callers need no range check of their own.
int ZQRFinderViewController::findSectionType(int section) const {
  return section >= 0 && section < static_cast<int>(sections.size()) ? sections[section] : 0;
}

// Gives -1 if the kind is not on the page, which applyNews tests before it touches the table.
int ZQRFinderViewController::findTypeSection(int code) const {
  for (size_t i = 0; i < sections.size(); ++i)
    if (sections[i] == code) return static_cast<int>(i);
  return -1;
}

int ZQRFinderViewController::numberOfRows(uikit::TableView&, int section) {
  switch (findSectionType(section)) {
    case kTopItems:
      // The tiles share one row, in which the strip scrolls sideways; banners and news take a row
      // each.
      return 1;
    case kBanners:
      return data && data->banners ? static_cast<int>(data->banners->size()) : 0;
    case kNews:
      return static_cast<int>(newsArray.size());
    default:
      return 0;
  }
}

std::shared_ptr<uikit::TableViewCell> ZQRFinderViewController::cellForRow(uikit::TableView& table,
                                                                         uikit::IndexPath indexPath) {
  // A negative row turns into a huge value here and fails the size tests below.
  const size_t row = static_cast<size_t>(indexPath.row);
  switch (findSectionType(indexPath.section)) {
    case kTopItems: {
      auto cell = std::dynamic_pointer_cast<ZQRFinderTopViewCell>(table.dequeueReusableCell(ZQRFinderTopViewCell::kIdentifier));
      if (!cell) cell = ZQRFinderTopViewCell::loadFromLayout();
      cell->delegate = std::static_pointer_cast<ZQRFinderTopViewCellDelegate>(self());
      // data can be read without a test, since this section exists only after procFinderPageData
      // has stored a record. The strip reads the list back by its exact type, so it has to be
      // passed as this vector.
      cell->initWithData(data->topItems.value_or(std::vector<ZQRFinderTopItemModel>{}), indexPath);
      return cell;
    }
    case kBanners: {
      auto cell = std::dynamic_pointer_cast<ZQRFinderBannerCell>(table.dequeueReusableCell(ZQRFinderBannerCell::kIdentifier));
      if (!cell) cell = ZQRFinderBannerCell::loadFromLayout();
      if (data->banners && row < data->banners->size()) cell->initWithData((*data->banners)[row], indexPath);
      return cell;
    }
    case kNews: {
      auto cell =
          std::dynamic_pointer_cast<ZQRFinderNewsListCell>(table.dequeueReusableCell(ZQRFinderNewsListCell::kIdentifier));
      if (!cell) cell = ZQRFinderNewsListCell::loadFromLayout();
      if (row < newsArray.size()) cell->initWithData(newsArray[row], indexPath);
      return cell;
    }
    default:
      return std::make_shared<ui::ZRQBaseTableViewCell>();
  }
}

double ZQRFinderViewController::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  switch (findSectionType(indexPath.section)) {
    case kTopItems:
      return ZQRFinderTopViewCell::heightForCell();
    case kBanners:
      return ZQRFinderBannerCell::heightForCell();
    case kNews:
      return ZQRFinderNewsListCell::heightForCell();
    default:
      return 0;
  }
}

double ZQRFinderViewController::heightForHeader(uikit::TableView&, int section) {
  // In UIKit a grouped table takes a header height of 0 as a request for its default height, so
  // sections without a header return a value just above 0.
  return findSectionType(section) == kNews ? ZQRFinderNewsHeaderView::heightForCell() : 0.01;
}

std::shared_ptr<uikit::View> ZQRFinderViewController::viewForHeader(uikit::TableView&, int section) {
  if (findSectionType(section) != kNews || !data || !data->messageNewsColumnMeta) return nullptr;
  // A new header is built on each request, and its selection is set once, from the current
  // categoryId. If that is empty, the header falls back to the column's default category.
  auto header = ZQRFinderNewsHeaderView::loadFromLayout();
  if (!header) return nullptr;
  header->delegate = std::static_pointer_cast<ZQRFinderNewsHeaderViewDelegate>(self());
  header->initWithData(*data->messageNewsColumnMeta, categoryId);
  return header;
}

// Tile taps do not come through here: the strip's row is ignored, and its tiles report to
// finderTopViewItemTapped.
void ZQRFinderViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  table.deselectRow(indexPath, false);
  switch (findSectionType(indexPath.section)) {
    case kNews:
      handleNewsListClicked(indexPath.row);
      break;
    case kBanners:
      handleBannerClicked(indexPath.row);
      break;
    default:
      break;
  }
}

void ZQRFinderViewController::handleBannerClicked(int64_t row) {
  if (!data || !data->banners || row < 0 || static_cast<size_t>(row) >= data->banners->size()) return;
  const auto& item = (*data->banners)[static_cast<size_t>(row)];
  char adid[32];
  // The adid sent is the banner's row number as text, so it changes if the banners are reordered.
  std::snprintf(adid, sizeof adid, "%ld", static_cast<long>(row));
  shell::ZQRStatistic::zqr_clickName("IdFinderBannarClickCount", std::nullopt,
                                     {{"adid", adid}, {"tar_url", item.httpUrl.empty() ? item.nativeUrl : item.httpUrl}});
  auto handler = std::make_shared<shell::ZQRBannerClickHandler>();
  // The handler gets its own copy of the item, which a later page reload cannot change.
  handler->handleClick(std::make_shared<ZQRBannerItemModel>(item), navigationController());
}

void ZQRFinderViewController::handleNewsListClicked(int64_t row) {
  if (row < 0 || static_cast<size_t>(row) >= newsArray.size()) return;
  const auto& item = newsArray[static_cast<size_t>(row)];
  // An item without a url is neither counted nor opened.
  if (item.url.empty()) return;
  shell::ZQRStatistic::zqr_clickName(
      "IdFinderNewsMessageClickCount", std::nullopt,
      {{"InformationId", item.identifier ? std::to_string(*item.identifier) : std::string()}});
  shell::ZQBusMediator::shared().routeURL("qorfinity://MessageNews/Detail", shell::RouteRule{{shell::kZQRouteHiddenKey, 1}},
                                          shell::RouteParams{{"model", std::make_shared<ZQRMessageNewsRecommendModel>(item)}});
}

// The index fits data->topItems because cellForRow hands the strip that whole list in order. The
// range test covers a record that was replaced in the meantime. The item's parsed type picks the
// action, and other types do nothing.
void ZQRFinderViewController::finderTopViewItemTapped(int64_t index) {
  if (!data || !data->topItems || index < 0 || static_cast<size_t>(index) >= data->topItems->size()) return;
  const auto& item = (*data->topItems)[static_cast<size_t>(index)];
  switch (item.parseType()) {
    case 1:
      shell::ZQRStatistic::zqr_clickName("IdFinderNoviceGuideClickCount", std::string("ZQRFinderNoviceGuideController"));
      shell::ZQBusMediator::shared().routeURL("qorfinity://NewbieGuide", shell::RouteRule{{shell::kZQRouteHiddenKey, 1}},
                                              shell::RouteParams{{"title", item.title}});
      break;
    case 2:
      shell::ZQRStatistic::zqr_clickName("IdFinderRiskEvaluationClickCount",
                                         std::string("ZQRRiskEvaluationViewController"));
      session::SafeHandle::share()->setAwaysRisk(true);
      // The callback captures nothing from this page, so it can run after the page is gone. Kind 1
      // posts the notification with the number 1 as JSON; other kinds are ignored.
      session::SafeHandle::presentWithStep(0, [](int kind, const nlohmann::json&) {
        if (kind == 1)
          platform::NotificationCenter::defaultCenter().post(
              {kFinderSelectIndexNotification, std::any(nlohmann::json(1)), nullptr, {}});
      });
      break;
    case 3: {
      shell::ZQRStatistic::zqr_clickName("IdFinderInviteFriendsClickCount", std::string("IdInviteFriendsShowCount"));
      auto nav = navigationController();
      auto page = session::webContainer()->createWebViewWithUrl(
          shell::ZQRConstant::share()->h5_server_base_URL() + "/h5active/yaoqing.html", item.title);
      // The click has been counted by now, even if there is no navigation controller or web page
      // to go on with.
      if (!nav || !page) return;
      // In UIKit this flag takes effect during the push, so it is set beforehand, like the other
      // page options below.
      page->hidesBottomBarWhenPushed = true;
      // The two options exist on this class; a page of another class is pushed without them.
      if (auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(page)) {
        web->setIsAddRightBtn(true);
        web->setIsInviteFriendsAction(true);
      }
      shell::setZqr_widget_name(std::shared_ptr<const void>(page), "IdInviteFriendsShowCount");
      nav->push(page, true);
      break;
    }
    default:
      break;
  }
}

void ZQRFinderViewController::finderNewsHeaderItemTapped(ZQRFinderNewsHeaderView&, int64_t index) {
  if (!data || !data->messageNewsColumnMeta || !data->messageNewsColumnMeta->messageNewsCategories) return;
  const auto& categories = *data->messageNewsColumnMeta->messageNewsCategories;
  if (index < 0 || static_cast<size_t>(index) >= categories.size()) return;
  // The request goes out while the old category stays selected. The selection moves when applyNews
  // stores the new id and reloads the section.
  loadMessageNewsWithCategory(categories[static_cast<size_t>(index)].categoryId, false);
}

}  // namespace qf::home
