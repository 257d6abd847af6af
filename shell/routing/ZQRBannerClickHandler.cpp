/*
 * Decides what a tap on a banner item opens. An item that needs a login passes the gate first;
 * then a native link, if there is one, picks a page, a tab or a gate step, and otherwise the web
 * address is opened. Pages are created by registered name, given their inputs through small
 * interfaces, and pushed with the tab bar hidden. The gate answers through callbacks that hold the
 * handler, so it must be owned by a shared_ptr before it is used.
 */
#include "shell/routing/ZQRBannerClickHandler.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "features/home/client/ZQRBannerItemModel.h"
#include "network/NSStringCommon.h"
#include "network/ShellHooks.h"
#include "platform/net/PercentEncoding.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "session/SafeHandle.h"
#include "session/WebContainer.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/pages/UIViewControllerZQRParam.h"
#include "shell/routing/PageInputs.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::shell {
namespace {

constexpr int kStepLogin = 1;
constexpr int kStepAccountSetUp = 0;
// The only answer that lets a gated action go on; other kinds end the tap with nothing opened.
constexpr int kPassed = 1;

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::shared_ptr<uikit::ViewController> makePage(const std::string& name) {
  return platform::ClassRegistry::shared().create<uikit::ViewController>(name);
}

}  // namespace

void ZQRBannerClickHandler::handleClick(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                                        const std::shared_ptr<uikit::NavigationController>& nav) {
  if (!item) return;
  if (item->require == "login") {
    // The callback owns the handler, item and navigation controller, as the tap's caller may have
    // let go of them by the time the gate answers.
    auto self = shared_from_this();
    session::SafeHandle::presentWithStep(kStepLogin, [self, item, nav](int kind, const nlohmann::json&) {
      if (kind == kPassed) self->pushVcWithUrl(item, nav);
    });
    return;
  }
  pushVcWithUrl(item, nav);
}

void ZQRBannerClickHandler::pushVcWithUrl(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                                          const std::shared_ptr<uikit::NavigationController>& nav) {
  if (!item) return;
  const std::string& link = item->nativeUrl;
  // A native link takes precedence: even an unknown one ends at the return below and never falls
  // back to httpUrl.
  if (!link.empty()) {
    // Links match by prefix, so extra text after them is accepted. Here the query is part of the
    // prefix, and the same parameters in another order match no branch.
    if (startsWith(link, "native://projectsPage?projectType=1&projectProperties=2")) {
      staffChannel(nav);
    } else if (startsWith(link, "native://currentDeposit")) {
      ZQRStatistic::zqr_clickName("IdHomePageClickProductNavCurrent", std::string("ZQRCurrentFinancialVC"));
      pushMoreList(item, nav, 3);
    } else if (startsWith(link, "native://fixedDeposit")) {
      ZQRStatistic::zqr_clickName("IdHomePageClickProductNavRegular", std::string("ZQRWealthListViewController"));
      pushMoreList(item, nav, 2);
    } else if (startsWith(link, "native://newbieGuide")) {
      pushNewerVC(nav, item);
    } else if (startsWith(link, "native://wealthPage")) {
      // Tab indexes count from 0, so this is the second tab and minePage the fourth.
      changeTabbarPage(nav, 1);
    } else if (startsWith(link, "native://minePage")) {
      changeTabbarPage(nav, 3);
    } else if (startsWith(link, "native://userAuth")) {
      // The answer is ignored, since nothing follows this step.
      session::SafeHandle::presentWithStep(kStepAccountSetUp, [](int, const nlohmann::json&) {});
    } else if (startsWith(link, "native://riskTest")) {
      pushHidingTabBar(nav, makePage("ZQRRiskEvaluationViewController"));
    } else if (startsWith(link, "native://transferPage")) {
      // Set before the post, so a receiver of the notification finds the new index in place. The
      // payload carries the index as text, not as a number.
      session::SafeHandle::share()->whichIndex = 1;
      platform::NotificationCenter::defaultCenter().post(kSelectTabNotification, nlohmann::json{{"selectindex", "1"}});
    }
    return;
  }
  if (!item->httpUrl.empty()) pushWebPage(item, nav);
}

void ZQRBannerClickHandler::pushWebPage(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                                        const std::shared_ptr<uikit::NavigationController>& nav) {
  const std::string address = webAddress(item->httpUrl);
  if (address.empty() || !nav) return;
  auto page = session::webContainer()->createWebViewWithUrl(address, item->title);
  if (!page) return;
  page->hidesBottomBarWhenPushed = true;
  auto self = shared_from_this();
  const std::string name = zqr_widget_name(self);
  // A widget name other than the class name is passed on to the page; the plain class name is not
  // worth copying.
  if (name != className()) setZqr_widget_name(std::shared_ptr<const void>(page), name);
  nav->push(page, true);
}

std::string ZQRBannerClickHandler::webAddress(const std::string& httpUrl) {
  // Tested before the address check, which this bare word would fail.
  if (httpUrl == kTestPage) {
    auto path = platform::Bundle::main().resourcePath("Attachments/index", "html");
    if (!path) return {};
    return "file://" + platform::percentEncode(std::filesystem::absolute(*path).string(), "-._~/");
  }
  // Only web addresses open: a file, script or app link from the server does not.
  if (!isWebAddress(httpUrl)) return {};
  // The check above saw the text before its variables were filled, so the scheme has to be written
  // out in the item.
  return network::replaceUrlPredifinedVariable(httpUrl);
}

void ZQRBannerClickHandler::pushMoreList(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                                         const std::shared_ptr<uikit::NavigationController>& nav,
                                         long long wealthType) {
  auto page = makePage("ZQRMoreFinancialViewController");
  // A page without one of these interfaces, or no page at all, makes the cast null and skips that
  // input; pushHidingTabBar then ignores a missing page.
  if (auto titled = std::dynamic_pointer_cast<ZQRTitleStrInput>(page)) titled->setTitleStr(item->title);
  if (auto typed = std::dynamic_pointer_cast<ZQRWealthTypeInput>(page)) typed->setWealthType(wealthType);
  pushHidingTabBar(nav, page);
}

void ZQRBannerClickHandler::staffChannel(const std::shared_ptr<uikit::NavigationController>& nav) {
  auto self = shared_from_this();
  // Asks for a login whatever the item's require says, because the next step depends on who the
  // user is.
  session::SafeHandle::presentWithStep(kStepLogin, [self, nav](int kind, const nlohmann::json&) {
    if (kind == kPassed) self->chackPushWithUser(nav);
  });
}

void ZQRBannerClickHandler::chackPushWithUser(const std::shared_ptr<uikit::NavigationController>& nav) {
  // Read only after the gate has passed, so it is the user of that moment. Without a model the
  // user counts as not being staff.
  auto model = session::ZQRUserInfoCenter::share()->userModel;
  if (model && model->isStaff())
    pushStaffList(nav);
  else
    pushStaffInspection(nav);
}

void ZQRBannerClickHandler::pushStaffInspection(const std::shared_ptr<uikit::NavigationController>& nav) {
  auto page = makePage("ZQRStaffViewController");
  // The mark needs a real object, hence the check, and is set before the push so that the page has
  // it when it appears.
  if (page) setPrivateMark(*page, true);
  pushHidingTabBar(nav, page);
}

void ZQRBannerClickHandler::pushStaffList(const std::shared_ptr<uikit::NavigationController>& nav) {
  auto page = makePage("ZQRFixedFinancialViewController");
  if (auto styled = std::dynamic_pointer_cast<ZQRFinancialStyleInput>(page)) styled->setFinancialStyle(1);
  if (page) setPrivateMark(*page, true);
  pushHidingTabBar(nav, page);
}

void ZQRBannerClickHandler::pushNewerVC(const std::shared_ptr<uikit::NavigationController>&,
                                        const std::shared_ptr<home::ZQRBannerItemModel>& item) {
  // Goes through the route table, so the navigation controller is not used. The rule names no type
  // or tab, which means a push in the current tab, and the 1 hides the tab bar; the title travels
  // as a route parameter.
  ZQBusMediator::shared().routeURL("qorfinity://NewbieGuide", {{kZQRouteHiddenKey, 1}}, {{"title", item->title}});
}

void ZQRBannerClickHandler::changeTabbarPage(const std::shared_ptr<uikit::NavigationController>& nav, size_t index) {
  // Returns the current stack to its root before the tab changes, so no pushed page is left
  // behind. The tab is switched even without a navigation controller, but only if the window's
  // root is a tab bar controller.
  if (nav && nav->viewControllers().size() > 1) nav->popToRoot(false);
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::shellHooks().rootViewController()))
    tabs->setSelectedIndex(index);
}

bool ZQRBannerClickHandler::isWebAddress(const std::string& url) {
  std::string lower(url.substr(0, 8));
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // outside ASCII can give as plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return startsWith(lower, "http://") || startsWith(lower, "https://");
}

void ZQRBannerClickHandler::pushHidingTabBar(const std::shared_ptr<uikit::NavigationController>& nav,
                                              const std::shared_ptr<uikit::ViewController>& page) {
  if (!nav || !page) return;
  // Set before the push, which is when the flag counts.
  page->hidesBottomBarWhenPushed = true;
  nav->push(page, true);
}

}  // namespace qf::shell
