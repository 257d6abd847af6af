/*
 * Taps the contract button of an order in the holdings list and checks which page, toast, requests
 * and tracking records follow. The fixture's helper sets the list reply, creates and shows the
 * page, taps and waits for things to settle; a test then looks at the top of the navigation stack.
 * The detail and transfer replies must be set before the helper is called, because the whole
 * lookup runs inside it. Requests and tracking records pile up within a test, so the table test
 * compares their counts with those taken before each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/RegularText.h"
#include "features/mine/ZQRContractShowViewController.h"
#include "features/mine/ZQRRegularViewController.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/TCShortAlertView.h"
#include "web/ZQRWebView.h"
#include "web/ZQRWebViewController.h"

namespace qf::mine::test {
namespace {

namespace rt = regular_text;
// Beginnings of paths, used both to set a reply and to find the requests made; a real request goes
// on after them, as in a detail path ending in /tk123/O1.
constexpr const char* kContractList = "/api/app/myProjectPage/";
constexpr const char* kContractDetail = "/api/app/financialPage/";
constexpr const char* kContractTransfer = "/transfer/contract/info/";

// The name goes into the address as it is, so a Chinese name yields an address that has to be
// percent-encoded before it is fetched. The single-contract test relies on this.
json contractJson(const std::string& name) { return {{"contractName", name}, {"contractUrl", "https://c.example/" + name}}; }

class ContractLookupTest : public MinePageFixture {
 protected:
  // The holdings page with one order (with a transfer code when given), its
  // contract button tapped.
  // `toast`, when given, must show while the lookup runs. A later toast takes
  // its place, on a busy machine within the same turn of the loop, so a look
  // between turns can miss it: a toast on screen when a newer one replaces
  // it counts as shown too.
  std::shared_ptr<ZQRRegularViewController> openAndTapContract(const std::optional<std::string>& transferCode,
                                                               const std::optional<std::string>& toast = {}) {
    // Declared before the observer that writes to it by reference, so it is destroyed after the
    // observer's handle.
    std::vector<std::string> replaced;
    // Registered before any toast of the tap, so it is told of a newer one
    // while the older is still on screen.
    auto replacing = platform::NotificationCenter::defaultCenter().addObserver(
        ui::TCShortAlertView::kRemoveNotification, nullptr, [&replaced](const platform::Notification&) {
          // Collects the text of each toast found at that moment; the null checks skip a view of
          // another type or one without a message label.
          for (const auto& view : ScreenDriver::findByClassName("TCShortAlertView")) {
            auto shown = std::dynamic_pointer_cast<ui::TCShortAlertView>(view);
            if (shown && shown->messageLabel) replaced.push_back(shown->messageLabel->text());
          }
        });
    json order = {{"orderCode", "O1"}, {"orderShowStatus", 1}};
    // An order without a transfer code gets no transInfo at all, which is the case in which no
    // transfer request may go out.
    if (transferCode) order["transInfo"] = {{"transferCode", *transferCode}};
    reply(kContractList, {{"page", {{"lastPage", true}, {"dataList", {order}}}}});
    auto page = std::dynamic_pointer_cast<ZQRRegularViewController>(
        platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRRegularViewController"));
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    show(page);
    // The button sits in a row of the list, so the reply must have come and the table must be laid
    // out before a tap can find it.
    awaitRequests(kContractList, 1);
    window->layoutIfNeeded();
    if (!ScreenDriver::tap(rt::localized("regular_list_cell_show_contract"))) {
      ADD_FAILURE() << "no contract button";
      return nullptr;
    }
    if (toast) {
      // Each try first runs the loop until idle, then accepts the toast either on screen or among
      // those already replaced.
      EXPECT_TRUE(qf::testing::pumpUntil([&] {
        runUntilIdle();
        return shows(*toast) || std::ranges::find(replaced, *toast) != replaced.end();
      })) << *toast;
    }
    // Lets the remaining requests and the push finish, so that callers can read the navigation
    // stack straight away.
    settle();
    return page;
  }
};

// Holds the server's two answers and the outcome expected from them. The names in `listed` are in
// page order, product contracts before transfer contracts.
struct LookupCase {
  std::string name;
  std::optional<json> detail;  // none: the detail request fails
  std::optional<std::string> transferCode;
  std::optional<json> transfer;  // none: the transfer request fails
  std::vector<std::string> listed;  // empty: no page
  // Tells whether the detail request's message must appear. It is not simply "detail failed": when
  // the transfer request still finds a contract, no error toast is waited for.
  bool errorToast;
};

// Product contracts come first and transfer contracts are added behind them, so 借款协议 and 转让协议 end
// up in one list. The transfer request depends on the transfer code alone and goes out even when
// the detail request has failed. Its own failure is never shown, whether or not product contracts
// were found.
TEST_F(ContractLookupTest, ProductThenTransferContractsDecideTheContractPage) {
  const json two = {{"orderProjectInfo", {{"projectContracts", {contractJson("借款协议"), contractJson("风险提示")}}}}};
  const json one = {{"orderProjectInfo", {{"projectContracts", {contractJson("借款协议")}}}}};
  const std::vector<LookupCase> cases{
      {"two product contracts", two, std::nullopt, std::nullopt, {"借款协议", "风险提示"}, false},
      {"product and transfer", one, "T9", json{{"contracts", {contractJson("转让协议")}}}, {"借款协议", "转让协议"}, false},
      {"detail fails, transfer asked", std::nullopt, "T9", json{{"contracts", {contractJson("转让协议")}}}, {"转让协议"},
       false},
      {"both fail", std::nullopt, "T9", std::nullopt, {}, true},
      {"transfer fails silently", two, "T9", std::nullopt, {"借款协议", "风险提示"}, false},
      {"no product", json::object(), std::nullopt, std::nullopt, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.detail) {
      reply(kContractDetail, *c.detail);
    } else {
      fail(kContractDetail, "详情失败");
    }
    if (c.transfer) {
      reply(kContractTransfer, *c.transfer);
    } else {
      fail(kContractTransfer, "转让失败");
    }
    // Taken before the tap because earlier cases have already added to all three; the checks below
    // look for the difference.
    const size_t detailsBefore = requestsTo(kContractDetail).size();
    const size_t transfersBefore = requestsTo(kContractTransfer).size();
    const size_t clicksBefore = tracked("IdRegularContractClick").size();
    auto page = openAndTapContract(c.transferCode, c.errorToast ? std::optional<std::string>("详情失败") : std::nullopt);
    ASSERT_TRUE(page);
    EXPECT_EQ(requestsTo(kContractDetail).size(), detailsBefore + 1);
    EXPECT_TRUE(requestsTo(kContractDetail).back().path.ends_with("/tk123/O1"));
    // Exactly one more with a transfer code and none without, so a needless transfer request fails
    // the case too.
    EXPECT_EQ(requestsTo(kContractTransfer).size(), transfersBefore + (c.transferCode ? 1 : 0));
    EXPECT_FALSE(shows("转让失败"));
    auto shown = std::dynamic_pointer_cast<ZQRContractShowViewController>(nav->topViewController());
    // With nothing to list, no page is pushed and no click is recorded. In the "both fail" case
    // the server's message shows first and this text afterwards, which is why the helper also
    // remembers replaced toasts.
    if (c.listed.empty()) {
      EXPECT_FALSE(shown);
      EXPECT_TRUE(shows(rt::localized("regular_list_cell_no_contract")));
      EXPECT_EQ(tracked("IdRegularContractClick").size(), clicksBefore);
    } else {
      ASSERT_TRUE(shown);
      std::vector<std::string> names;
      for (const auto& k : shown->contracts()) names.push_back(k.contractName);
      EXPECT_EQ(names, c.listed);
      auto clicks = tracked("IdRegularContractClick");
      ASSERT_EQ(clicks.size(), clicksBefore + 1);
      // The click record names the page it leads to, chosen by the number of contracts and not by
      // their source: a lone 转让协议 counts as a single contract just as a lone product contract
      // would.
      const char* target = c.listed.size() == 1 ? "IdRegularContractShowExpose" : "IdRegularContractListExpose";
      EXPECT_EQ(clicks.back().props.value("tar_page", ""), shell::ZQRStatistic::getWidgetIDByWidgetName(target));
    }
    // Time is moved on and the stack emptied down to its root, so the next case does not start on
    // this one's contract page.
    advance(3);
    nav->popToRoot(false);
    settle();
  }
}

// Both contracts come from the product, with no transfer code involved. Each gets a row 60 points
// high, and the page must not use the web view header of the single-contract form.
TEST_F(ContractLookupTest, SeveralContractsAreListedAndATapOpensOneFitted) {
  reply(kContractDetail, {{"orderProjectInfo", {{"projectContracts", {contractJson("借款协议"), contractJson("风险提示")}}}}});
  ASSERT_TRUE(openAndTapContract(std::nullopt));
  auto shown = std::dynamic_pointer_cast<ZQRContractShowViewController>(nav->topViewController());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shows(rt::localized("section_title_of_contract")));
  auto table = shown->mainTableView.lock();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfRows(0), 2);
  EXPECT_EQ(table->rectForRow({0, 1})->height(), 60);
  // Passes without any header as well as with one of another class; the first half keeps
  // className() from being called on null.
  EXPECT_FALSE(table->tableHeaderView() && table->tableHeaderView()->className() == "ZQRWebView");
  EXPECT_EQ(statistics("IdRegularContractListExpose"), 1u);

  tapText("风险提示");
  advance(1);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->webTitle(), "风险提示");
  // This controller reports the address as it was given, whereas the embedded web view of the next
  // test reports it percent-encoded.
  EXPECT_EQ(web->url(), "https://c.example/风险提示");
  // Whether the page is scaled to fit depends on which web view the controller uses: it is off
  // with the UIWebView kind and on otherwise.
  EXPECT_EQ(web->scalesPageToFit(), !web->isUIWebView());
  EXPECT_EQ(tracked("IdRegularContractListClick").size(), 1u);
}

// With one contract the table has no rows; its header is the web view, made as large as the
// table's bounds so that the contract fills the page.
TEST_F(ContractLookupTest, ASingleContractFillsThePageWithItsWebView) {
  reply(kContractDetail, {{"orderProjectInfo", {{"projectContracts", {contractJson("借款协议")}}}}});
  ASSERT_TRUE(openAndTapContract(std::nullopt));
  auto shown = std::dynamic_pointer_cast<ZQRContractShowViewController>(nav->topViewController());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shows("借款协议")) << "titled with the contract's name";
  auto table = shown->mainTableView.lock();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfRows(0), 0);
  ASSERT_TRUE(shown->contractWebView);
  EXPECT_EQ(table->tableHeaderView(), shown->contractWebView);
  EXPECT_EQ(shown->contractWebView->frame().size, table->bounds().size);
  EXPECT_TRUE(shown->contractWebView->scalesPageToFit());
  // The address as it is fetched: its path percent-encoded.
  EXPECT_EQ(shown->contractWebView->URL(), "https://c.example/%E5%80%9F%E6%AC%BE%E5%8D%8F%E8%AE%AE");
  EXPECT_EQ(statistics("IdRegularContractShowExpose"), 1u);
}

}  // namespace
}  // namespace qf::mine::test
