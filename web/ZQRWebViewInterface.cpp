/*
 * Lets a web page call native features of the client and hear back by script. A request arrives
 * through a script message handler or, on the older kind of web view, a native object; the page's
 * address is checked, the JSON text is parsed, and a handler is looked up by action name. Handlers
 * check their arguments at once, copy what they need and post the native work to the main queue.
 * Answers return as a script call to a function the page named, and bad arguments as an alert in
 * the page. setupWithWebView has to run first, because it sets the weak links to the web view and
 * its page that the later steps lock.
 */
#include "web/ZQRWebViewInterface.h"

#include <algorithm>
#include <any>
#include <utility>

#include "features/buy/models/ZQRProjectBuyModel.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "foundation/ZQRNetworkValueText.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ShownText.h"
#include "platform/web/WKUserScript.h"
#include "session/SafeHandle.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/routing/PageInputs.h"
#include "shell/services/ZQRShareHelper.h"
#include "web/BridgeCardFlows.h"
#include "web/BridgePayments.h"
#include "web/ScriptLiteral.h"
#include "web/ZQRWebView.h"
#include "web/ZQRWebViewController.h"

namespace qf::web {

using json = nlohmann::json;

namespace {

// Gives null both for a value that is not an object and for a missing key. A key present with JSON
// null gives a pointer to that null, so callers still test the type. The pointer leads into the
// object and is valid only as long as it is.
const json* bridgeField(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// An empty string counts as not given: a title of "" leaves the navigation title as it is, and a
// url of "" is reported like a missing one.
std::optional<std::string> bridgeText(const json* value) {
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
  return value->get<std::string>();
}

// As the platform reads a number: a JSON boolean is one too.
bool bridgeIsNumber(const json* value) { return value && (value->is_number() || value->is_boolean()); }

// Text, null, arrays and objects read as false, and 0.5 reads as true. The library's
// is_number_integer also holds for unsigned numbers, so these are tested first and read in their
// own type.
bool bridgeTruth(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_float()) return value.get<double>() != 0;
  if (value.is_number_unsigned()) return value.get<uint64_t>() != 0;
  return value.is_number_integer() && value.get<int64_t>() != 0;
}

// An object without keys is refused here, so {} as payParams raises the error and {} as
// selectedCard counts as no card.
bool bridgeIsFilledObject(const json* value) { return value && value->is_object() && !value->empty(); }

// Builds an address that servesPage can judge from an origin, which has no path. Port 0 means the
// origin names none and is left out; port 8443 puts ":8443" after the host.
std::string bridgeOriginURL(const uikit::WKSecurityOrigin& origin) {
  std::string url = origin.protocol + "://" + origin.host;
  if (origin.port != 0) url += ":" + std::to_string(origin.port);
  return url + "/";
}

// Ties the url name a page sends in a route request to the tab index and class name that switchTab
// posts.
struct BridgeTabRoute {
  const char* url;
  int index;
  const char* className;
};

// Names are compared exactly, case included. With "minePage" the index 3 is posted, the same tab
// that toMyRegularView selects with kRegularPage as its class name.
constexpr BridgeTabRoute kBridgeTabRoutes[] = {
    {"homePage", 0, "ZQRHomePageViewController"},
    {"wealthPage", 1, "ZQRProductViewController"},
    {"finderPage", 2, "ZQRFinderViewController"},
    {"minePage", 3, "ZQRMineViewController"},
};

// Ties the type text of a share request to the number handed to the share helper.
struct BridgeSharePlatform {
  const char* type;
  int64_t number;
};

// The numbers start at 1, which leaves 0 free: shareWithParams uses it for a type that is not in
// this list.
constexpr BridgeSharePlatform kBridgeSharePlatforms[] = {
    {"WechatSession", 1}, {"TencentQQ", 2}, {"SinaWeibo", 3}, {"TencentQZone", 4}, {"WechatTimeline", 5},
};

// Request keys of an action: the whole request, its params and callback.
using BridgeActionHandler = void (*)(ZQRWebViewInterface& self, const json& request, const json* params,
                               const json* callback);

}  // namespace

// The actions reach the private helpers through this table's lambdas.
struct ZQRWebViewInterfaceActions {
  static const std::vector<std::pair<std::string, BridgeActionHandler>>& table();
};

// Built once on first use and then searched from the top by webBroswerToApp. The lambdas capture
// nothing, which is what lets them be stored as plain function pointers; whatever a handler needs
// must come through its arguments. Both navigation bar actions lead to the same method, so either
// may carry a title, a visibility or both.
const std::vector<std::pair<std::string, BridgeActionHandler>>& ZQRWebViewInterfaceActions::table() {
  static const std::vector<std::pair<std::string, BridgeActionHandler>> actions = {
      {"toChangeCard",
       [](ZQRWebViewInterface& self, const json&, const json*, const json*) {
         // The flow is fetched when the posted work runs, so one set after the request came in is
         // still found. An unset flow is skipped and the page hears nothing.
         self.onMain([](ZQRWebViewInterface&) {
           if (auto flow = bridgeCardFlows().toChangeBankCard) flow();
         });
       }},
      {"toBindCard",
       [](ZQRWebViewInterface& self, const json&, const json*, const json*) {
         self.onMain([](ZQRWebViewInterface&) {
           if (auto flow = bridgeCardFlows().toBindNewBankCard) flow();
         });
       }},
      {"toMyRegularView",
       [](ZQRWebViewInterface& self, const json&, const json*, const json*) {
         self.onMain([](ZQRWebViewInterface& bridge) { bridge.switchTab(3, ZQRWebViewInterface::kRegularPage); });
       }},
      {"toHomePage",
       [](ZQRWebViewInterface& self, const json&, const json*, const json*) {
         // Builds the params a route request would carry, so the old action name and "route" share
         // one path. The local object may end with this call because routeWithParams copies what
         // its posted work needs.
         const json params = {{"url", "homePage"}};
         self.routeWithParams(&params, nullptr);
       }},
      {"toPrevPage",
       [](ZQRWebViewInterface& self, const json&, const json*, const json*) {
         // Ends in backTotoPrevPage by way of routeWithParams, like a route request with the url
         // "prevPage".
         const json params = {{"url", "prevPage"}};
         self.routeWithParams(&params, nullptr);
       }},
      {"toAuthPage", [](ZQRWebViewInterface& self, const json& request, const json*,
                        const json*) { self.toAuthPage(request); }},
      {"toBuyPage",
       [](ZQRWebViewInterface& self, const json&, const json*, const json*) {
         self.onMain([](ZQRWebViewInterface& bridge) { bridge.buyTest(); });
       }},
      {"toBrowser", [](ZQRWebViewInterface& self, const json& request, const json*,
                       const json*) { self.toBrowser(request); }},
      {"setNavigationBarTitle", [](ZQRWebViewInterface& self, const json&, const json* params,
                                   const json* callback) { self.setNavigationBarStatusWithParams(params, callback); }},
      {"setNavigationBarStatus", [](ZQRWebViewInterface& self, const json&, const json* params,
                                    const json* callback) { self.setNavigationBarStatusWithParams(params, callback); }},
      {"route", [](ZQRWebViewInterface& self, const json&, const json* params,
                   const json* callback) { self.routeWithParams(params, callback); }},
      {"pay", [](ZQRWebViewInterface& self, const json&, const json* params,
                 const json* callback) { self.payWithParams(params, callback); }},
      {"getPayParams", [](ZQRWebViewInterface& self, const json&, const json* params,
                          const json* callback) { self.getPayParamesWithParams(params, callback); }},
      {"share", [](ZQRWebViewInterface& self, const json&, const json* params,
                   const json* callback) { self.shareWithParams(params, callback); }},
      {"shareConfig", [](ZQRWebViewInterface& self, const json&, const json* params,
                         const json* callback) { self.shareConfigWithParams(params, callback); }},
  };
  return actions;
}

// ------------------------------------------------------------ installation

void ZQRWebViewInterface::setupWithWebView(const std::shared_ptr<ZQRWebView>& webView,
                                           const std::shared_ptr<ZQRWebViewController>& viewController) {
  // With either one missing nothing is installed, and the links stay unset.
  if (!webView || !viewController) return;
  webView_ = webView;
  container_ = viewController;
  // The bridge must already be owned by a shared_ptr here, otherwise shared_from_this throws.
  auto self = shared_from_this();
  if (webView->isUIWebView()) {
    // The global lands only in documents of pages the bridge serves.
    webView->addNativeInterface(self, kObjectName, [](const std::string& document) { return servesPage(document); });
    return;
  }
  // Neither the script nor the handlers are tied to an address at this point, unlike the native
  // object above, so a message is judged when it arrives, by its frame and origin.
  webView->addUserScript({kUserScript, uikit::WKUserScriptInjectionTime::AtDocumentEnd, true});
  webView->addScriptMessageHandler(self, kRequestHandler);
  webView->addScriptMessageHandler(self, kShareHandler);
}

// The same test decides where the native object appears, whose requests are served and which
// document may receive a script, so a change here moves all three together.
bool ZQRWebViewInterface::servesPage(const std::string& url) { return network::mayReceiveSession(url); }

// Both conditions must hold: a sub-frame is refused even when its own address would be served. The
// warning names the host alone, without path or query, and says "an unknown page" when the address
// cannot be read.
bool ZQRWebViewInterface::mayServe(bool mainFrame, const std::string& pageURL) const {
  if (mainFrame && servesPage(pageURL)) return true;
  const auto parts = platform::parseUrl(pageURL);
  const std::string host = parts ? parts->host : "";
  platform::Runtime::report(platform::Runtime::Severity::Warning,
                            std::string("A script bridge request from ") + (mainFrame ? "" : "a sub-frame of ") +
                                (host.empty() ? std::string("an unknown page") : host) + " is refused");
  return false;
}

// The script gets no direct result, hence the empty return; answers come later through a callback.
// Method and arguments are captured by value because they must outlast this call. The address is
// read when the posted block runs, so a page that has moved on meanwhile is judged by its new
// document.
std::optional<json> ZQRWebViewInterface::callFromScript(const std::string& method, const json& arguments) {
  // The page's script thread: the call goes whole to the main queue, where
  // the page's address can be read and every step of it belongs.
  std::weak_ptr<ZQRWebViewInterface> weak = weak_from_this();
  platform::RunLoop::main().post([weak, method, arguments] {
    auto self = weak.lock();
    if (!self) return;
    auto view = self->webView_.lock();
    if (!view) return;
    if (!self->mayServe(true, view->webView()->documentURL())) return;
    self->receive(method, arguments);
  });
  return std::nullopt;
}

void ZQRWebViewInterface::receive(const std::string& name, const json& arguments) {
  // An argument past the end, or an argument list that is no array, becomes null and is handled as
  // missing. A share call with one argument thus reaches SNSShare with null text and null param.
  auto argument = [&arguments](size_t i) -> const json* {
    return arguments.is_array() && i < arguments.size() ? &arguments[i] : nullptr;
  };
  if (name == kRequestHandler) {
    webBroswerToApp(argument(0));
  } else if (name == kShareHandler) {
    SNSShare(argument(0), argument(1), argument(2));
  }
}

void ZQRWebViewInterface::userContentControllerDidReceiveScriptMessage(uikit::WKUserContentController&,
                                                                       const uikit::WKScriptMessage& message) {
  // Other handler names are dropped before the address check, so they leave no warning in the
  // report.
  if (message.name != kRequestHandler && message.name != kShareHandler) return;
  if (!mayServe(message.frameInfo.mainFrame, bridgeOriginURL(message.frameInfo.securityOrigin))) return;
  if (message.name == kRequestHandler) {
    // A page's undefined arrives as null: nothing was passed.
    webBroswerToApp(message.body.is_null() ? nullptr : &message.body);
  } else if (message.body.is_array() && message.body.size() == 3) {
    // Exactly three elements are required, and another shape is dropped without an alert. A null
    // element arrives as a pointer to JSON null, not as a missing argument.
    SNSShare(&message.body[0], &message.body[1], &message.body[2]);
  }
}

// ------------------------------------------------------------ requests

std::string ZQRWebViewInterface::describe(const json* value) {
  if (!value) return "(null)";
  // An error echoes only the start of what it refuses: the page may send
  // megabytes, and the echo is shown in an alert.
  if (value->is_string()) return uikit::shownText(value->get_ref<const std::string&>(), kEchoCharacters);
  return uikit::shownText(foundation::valueText(*value), kEchoCharacters);
}

// The checks run from the outside in: text, JSON object, actionType, known action. The first that
// fails raises one alert and ends the request. The text
// {"actionType":"route","params":{"url":"minePage"}} passes them all, finds "route" and switches
// to tab 3.
void ZQRWebViewInterface::webBroswerToApp(const json* request) {
  if (!request || !request->is_string()) {
    showJSErrorMessage("webBroswerToApp参数错误：" + describe(request));
    return;
  }
  auto parsed = platform::BoundedJson::parse(request->get_ref<const std::string&>());
  if (!parsed || !parsed->is_object()) {
    // Echoes the parsed value, not the text received: text that is no JSON shows as "(null)",
    // while a valid array shows its own content.
    showJSErrorMessage("webBroswerToApp参数不是Dictionary：" + describe(parsed ? &*parsed : nullptr));
    return;
  }
  const json& dictionary = *parsed;
  const json* actionType = bridgeField(dictionary, "actionType");
  auto action = bridgeText(actionType);
  if (!action) {
    showJSErrorMessage("actionType不是合法字符串：" + describe(actionType));
    return;
  }
  // Both point into the parsed request, which ends with this method, so a handler must copy what
  // its posted work uses. They are passed on unchecked because several actions need neither.
  const json* params = bridgeField(dictionary, "params");
  const json* callback = bridgeField(dictionary, "callback");
  for (const auto& [name, handler] : ZQRWebViewInterfaceActions::table()) {
    if (name == *action) {
      handler(*this, dictionary, params, callback);
      return;
    }
  }
  showJSErrorMessage("webBroswerToApp无对应调用：" + describe(&dictionary));
}

// The text often echoes what the page sent, quotes and line breaks included, so it has to become
// one string literal before it is placed in the script.
void ZQRWebViewInterface::showJSErrorMessage(const std::string& text) {
  evaluate("alert(" + jsStringLiteral(text) + ");");
}

// An empty object passes. The alert is raised here, so a caller only has to return on false.
bool ZQRWebViewInterface::checkWebBroswerToAppParams(const json* params) {
  if (params && params->is_object()) return true;
  showJSErrorMessage("params参数不是Dictionary：" + describe(params));
  return false;
}

// After a true result the callback is known to be a non-empty string, which is why callers then
// read it without another test.
bool ZQRWebViewInterface::checkWebBroswerToAppCallback(const json* callback) {
  if (bridgeText(callback)) return true;
  showJSErrorMessage("callback参数非法：" + describe(callback));
  return false;
}

// Posts the script even when the caller is already on the main queue, so it has not run when this
// returns and no result comes back. The document's address is tested as the block runs, not when
// the script was made.
void ZQRWebViewInterface::evaluate(std::string script) {
  std::weak_ptr<ZQRWebViewInterface> weak = weak_from_this();
  platform::RunLoop::main().post([weak, script = std::move(script)] {
    auto self = weak.lock();
    if (!self) return;
    auto view = self->webView_.lock();
    // A page that moved on to another site gets nothing meant for the old.
    if (!view || !servesPage(view->webView()->documentURL())) return;
    view->evaluateJavaScript(script);
  });
}

// Joins the parts as script text: "done" and "4" become done(4). Arguments must therefore already
// be written as script literals, which callers do with the helpers from ScriptLiteral.h.
void ZQRWebViewInterface::reply(const std::string& callback, const std::string& arguments) {
  evaluate(callback + "(" + arguments + ")");
}

// The work receives the bridge as a parameter, so callers need not capture it. The locked pointer
// keeps the bridge alive while the work runs; if the bridge is gone first, the work is dropped.
void ZQRWebViewInterface::onMain(std::function<void(ZQRWebViewInterface& self)> work) {
  std::weak_ptr<ZQRWebViewInterface> weak = weak_from_this();
  platform::RunLoop::main().post([weak, work = std::move(work)] {
    if (auto self = weak.lock()) work(*self);
  });
}

// ------------------------------------------------------------ navigation, account, cards

void ZQRWebViewInterface::switchTab(int index, const std::string& className) {
  // The payload is a JSON object inside std::any, so an observer has to cast it to exactly that
  // type before reading "selectindex" and "className".
  platform::NotificationCenter::defaultCenter().post(kTabSwitchNotification,
                                                     std::any(json{{"selectindex", index}, {"className", className}}));
}

void ZQRWebViewInterface::toAuthPage(const json& request) {
  std::optional<std::string> activity;
  if (const json* info = bridgeField(request, "activityInfo"); info && info->is_object()) {
    // With the replace handler, broken UTF-8 in the page's text becomes a replacement character;
    // the library's default would throw here.
    activity = info->dump(2, ' ', false, json::error_handler_t::replace);
  }
  // Taken as the page gave it, without the callback check.
  const std::string callback = describe(bridgeField(request, "callback"));
  onMain([activity, callback](ZQRWebViewInterface& self) {
    session::SafeHandle::share()->setBoxKind(1);
    std::weak_ptr<ZQRWebViewInterface> weak = self.weak_from_this();
    // The activity goes along as a JSON string holding the indented text, not as an object;
    // without an activityInfo object it is JSON null.
    session::SafeHandle::presentWithStep(
        2, activity ? json(*activity) : json(nullptr), [weak, callback](int kind, const json& result) {
          auto bridge = weak.lock();
          if (!bridge) return;
          // Turns the step's result into the page's code: 1 stays 1, 0 becomes 2, and other kinds
          // become 0. Kind 0 with an object result calls callback(2,{...}); kind 5 without one
          // calls callback(0).
          const long code = kind == 1 ? 1 : kind == 0 ? 2 : 0;
          if (result.is_object()) {
            bridge->reply(callback, std::to_string(code) + "," + jsPrettyValueLiteral(result));
          } else {
            bridge->reply(callback, std::to_string(code));
          }
        });
  });
}

void ZQRWebViewInterface::toBrowser(const json& request) {
  // The url is read from the request itself, not from its params as in the route action.
  auto url = bridgeText(bridgeField(request, "url"));
  if (!url) {
    showJSErrorMessage("toBrowser url参数无效");
    return;
  }
  onMain([url = *url](ZQRWebViewInterface&) { uikit::Application::shared().openURL(url); });
}

void ZQRWebViewInterface::setNavigationBarStatusWithParams(const json* params, const json*) {
  if (!checkWebBroswerToAppParams(params)) return;
  auto title = bridgeText(bridgeField(*params, "title"));
  const json* visibleValue = bridgeField(*params, "visible");
  // Keeps "not given" apart from false: a request with only a title must not touch the bar's
  // visibility.
  std::optional<bool> visible;
  if (bridgeIsNumber(visibleValue)) visible = bridgeTruth(*visibleValue);
  if (!title && !visible) return;
  onMain([title, visible](ZQRWebViewInterface& self) {
    auto page = self.container_.lock();
    if (!page) return;
    if (title) page->configNavTitle(*title);
    // The page's method takes the opposite sense, so visible 1 becomes hideNavAction(false).
    if (visible) page->hideNavAction(!*visible);
  });
}

void ZQRWebViewInterface::routeWithParams(const json* params, const json*) {
  if (!checkWebBroswerToAppParams(params)) return;
  auto url = bridgeText(bridgeField(*params, "url"));
  if (!url) {
    showJSErrorMessage("url参数不存在");
    return;
  }
  // Tab names are tried first, then the two special names below; whatever is left ends in the
  // alert. The entry is captured by value, and its text pointers refer to string literals, so they
  // stay valid in the posted work.
  for (const auto& tab : kBridgeTabRoutes) {
    if (*url != tab.url) continue;
    onMain([tab](ZQRWebViewInterface& self) { self.switchTab(tab.index, tab.className); });
    return;
  }
  if (*url == "prevPage") {
    onMain([](ZQRWebViewInterface& self) { self.backTotoPrevPage(); });
    return;
  }
  if (*url == "currentDepositPage") {
    auto displayCode = bridgeText(bridgeField(*params, "displayCode"));
    if (!displayCode) {
      showJSErrorMessage("displaycode为空");
      return;
    }
    onMain([code = *displayCode](ZQRWebViewInterface& self) {
      auto container = self.container_.lock();
      auto nav = container ? container->navigationController() : nullptr;
      if (!nav) return;
      // The page is made by its registered name and used only through the display code interface.
      // A cast of a null page gives null as well, so the one test below covers both a page that
      // was not made and one of the wrong kind.
      auto page = platform::ClassRegistry::shared().create<uikit::ViewController>(kCurrentDepositPage);
      auto* input = dynamic_cast<shell::ZQRDisplayCodeInput*>(page.get());
      if (!input) return;
      // The code is set before the push so that the page already has it when it goes on screen.
      input->setDisplayCode(code);
      nav->push(page, true);
    });
    return;
  }
  showJSErrorMessage("原生没有指定的跳转路径" + uikit::shownText(*url, kEchoCharacters));
}

void ZQRWebViewInterface::backTotoPrevPage() {
  auto page = container_.lock();
  if (!page) return;
  // Presentation is tested first: a presented page is dismissed even if it also sits in a
  // navigation controller. A page with neither stays where it is.
  if (page->presentingViewController()) {
    page->dismiss(true);
  } else if (auto nav = page->navigationController()) {
    nav->pop(true);
  }
}

void ZQRWebViewInterface::buyTest() {
  auto payments = bridgePayments();
  auto page = container_.lock();
  if (!payments || !page) return;
  // The handlers are passed to the payments object itself, so they hold it weakly and cannot keep
  // it alive.
  std::weak_ptr<BridgePayments> weakPayments = payments;
  payments->payFixedTerm(kTestDisplayCode, kTestVenderCode, page, [weakPayments](const json&, int64_t) {
    if (auto manager = weakPayments.lock()) manager->resetFixedTerm();
  });
  std::weak_ptr<ZQRWebViewController> weakPage = page;
  payments->setFixedTermCancel([weakPage, weakPayments] {
    // Leaving the purchase returns to the web page if it still exists. The reset below does not
    // depend on that, so the fixed-term state is cleared in either case.
    if (auto container = weakPage.lock()) {
      if (auto nav = container->navigationController()) nav->popTo(container, true);
    }
    if (auto manager = weakPayments.lock()) manager->resetFixedTerm();
  });
}

// ------------------------------------------------------------ pay, pay parameters, share

void ZQRWebViewInterface::getPayParamesWithParams(const json* params, const json* callback) {
  // The second check runs only when the first passed, so a request with both wrong raises one
  // alert.
  if (!checkWebBroswerToAppParams(params) || !checkWebBroswerToAppCallback(callback)) return;
  const json* orderValue = bridgeField(*params, "orderCode");
  auto orderCode = bridgeText(orderValue);
  if (!orderCode) {
    showJSErrorMessage("orderCode参数非法：" + describe(orderValue));
    return;
  }
  onMain([orderCode = *orderCode, callback = callback->get<std::string>()](ZQRWebViewInterface& self) {
    auto page = self.container_.lock();
    if (!page) return;
    auto token = session::ZQRUserInfoCenter::share()->token();
    if (!token || token->empty()) {
      // As the other clients that need the token answer without one.
      constexpr int64_t kNotLoggedIn = 1014;
      // The callback's first argument is 0 for failure and 1 for success. Without a login no
      // request is sent, and the page gets the failure form with code 1014 and its message.
      self.reply(callback, "0," + jsPrettyValueLiteral(json{
                                      {"code", kNotLoggedIn},
                                      {"message", network::ZQRNetworkErrorModel::codeStateTranslate(kNotLoggedIn)}}));
      return;
    }
    auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(page->view());
    std::weak_ptr<ZQRWebViewInterface> weak = self.weak_from_this();
    wealth::ZQRFixedPrefixHeard::fetchGetPayParamsOrderCode(
        orderCode, *token, presenter,
        [weak, callback](bool success, std::shared_ptr<model::ZQRNetworkModel> model) {
          auto bridge = weak.lock();
          if (!bridge) return;
          // Starts as an object so that the page gets {} and not null when a failure brings no
          // error model.
          json object = json::object();
          if (!success) {
            if (auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(model)) {
              object["code"] = error->code();
              object["message"] = error->message();
            }
            bridge->reply(callback, "0," + jsPrettyValueLiteral(object));
            return;
          }
          if (auto pay = std::dynamic_pointer_cast<buy::ZQRProjectBuyModel>(model)) {
            const std::pair<const char*, const std::string*> keys[] = {
                {"trade_list", &pay->tradeList},   {"trade_type", &pay->tradeType},
                {"request_no", &pay->requestNo},   {"amount", &pay->totalAmout},
                {"outer_trade_no_list", &pay->outerTradeNoList}, {"sign", &pay->sign},
                {"sign_type", &pay->signType},     {"allowedBankCards", &pay->allowedBankCards},
            };
            for (const auto& [key, value] : keys) {
              // Empty fields are left out instead of sent as "", so the page has to test whether a
              // key is present.
              if (!value->empty()) object[key] = *value;
            }
          }
          // The token is read again because the login may have changed while the request was under
          // way; what the page gets is the current one.
          if (auto token = session::ZQRUserInfoCenter::share()->token(); token && !token->empty()) {
            object["token"] = *token;
          }
          object["channel"] = "SDK";
          bridge->reply(callback, "1," + jsPrettyValueLiteral(object));
        });
  });
}

// Checks params, callback, payParams, repay and busiType in that order, and the first bad one ends
// the request with an alert. repay and busiType take a number or a boolean, so the text "1" is
// refused. Then either the page's own card is used or the user's default card is fetched before
// paying.
void ZQRWebViewInterface::payWithParams(const json* params, const json* callback) {
  if (!checkWebBroswerToAppParams(params) || !checkWebBroswerToAppCallback(callback)) return;
  const json* payParams = bridgeField(*params, "payParams");
  if (!bridgeIsFilledObject(payParams)) {
    showJSErrorMessage("payParams参数非法：" + describe(payParams));
    return;
  }
  const json* repay = bridgeField(*params, "repay");
  if (!bridgeIsNumber(repay)) {
    showJSErrorMessage("repay参数非法：" + describe(repay));
    return;
  }
  const json* busiType = bridgeField(*params, "busiType");
  if (!bridgeIsNumber(busiType)) {
    showJSErrorMessage("busiType参数非法:" + describe(busiType));
    return;
  }
  std::optional<cards::ZQRBankCardModel> card;
  // A selectedCard that is missing, empty or no object counts as not given and leads to the
  // default card. A filled one that the model cannot read stops the payment instead, so another
  // card is not used in its place.
  if (const json* selected = bridgeField(*params, "selectedCard"); bridgeIsFilledObject(selected)) {
    cards::ZQRBankCardModel model;
    std::string error;
    if (!model.initWithDictionaryExactly(*selected, &error)) {
      showJSErrorMessage("传入银行卡参数：" + describe(selected) + "，出错：" + error);
      return;
    }
    card = std::move(model);
  }
  const bool again = bridgeTruth(*repay);
  const std::string callbackName = callback->get<std::string>();
  if (card) {
    onMain([card, payParams = *payParams, again, callbackName](ZQRWebViewInterface& self) {
      // The payment call carries no card argument, so the choice is placed in the user model
      // before the payment starts.
      session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(card);
      self.implPayWithParams(payParams, again, callbackName);
    });
    return;
  }
  onMain([payParams = *payParams, again, callbackName,
          busiText = foundation::valueText(*busiType)](ZQRWebViewInterface& self) {
    auto page = self.container_.lock();
    if (!page) return;
    auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(page->view());
    std::weak_ptr<ZQRWebViewInterface> weak = self.weak_from_this();
    cards::ZQRBankCardNet::fetchUserDefaultBankCard(
        busiText, presenter,
        [weak, payParams, again, callbackName](bool success, std::shared_ptr<model::ZQRNetworkModel> model) {
          auto bridge = weak.lock();
          if (!bridge) return;
          if (success) {
            auto found = std::dynamic_pointer_cast<cards::ZQRBankCardModel>(model);
            // A success without a card clears the stored default, so an earlier card does not
            // linger, and the payment still goes on.
            session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(
                found ? std::optional<cards::ZQRBankCardModel>(*found) : std::nullopt);
            bridge->implPayWithParams(payParams, again, callbackName);
            return;
          }
          if (auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(model)) {
            // Uses status 1 with a "message" key, the same form implPayWithParams gives for a
            // status 1 result, so the page can handle both alike.
            bridge->reply(callbackName, "1," + jsPrettyValueLiteral(json{{"message", error->message()}}));
          }
        });
  });
}

void ZQRWebViewInterface::implPayWithParams(const json& payParams, bool repay, const std::string& callback) {
  std::weak_ptr<ZQRWebViewInterface> weak = weak_from_this();
  // Serves two cases: the user leaving the payment and a client with nothing to pay with. It
  // returns to the web page first and then answers callback(4), without a second argument.
  auto cancel = [weak, callback] {
    auto bridge = weak.lock();
    if (!bridge) return;
    if (auto container = bridge->container_.lock()) {
      if (auto nav = container->navigationController()) nav->popTo(container, true);
    }
    bridge->reply(callback, "4");
  };
  auto payments = bridgePayments();
  auto page = container_.lock();
  if (!payments || !page) {
    // Nothing can pay here: the page hears what a user leaving the pay
    // screen would give.
    cancel();
    return;
  }
  payments->payWithParams(
      payParams, repay, page,
      [weak, callback](const json& result, int64_t status) {
        auto bridge = weak.lock();
        if (!bridge) return;
        // Renames a result key for the page and leaves it out when the result lacks it; a value of
        // JSON null is still copied.
        auto copy = [&result](json& object, const char* to, const char* from) {
          if (const json* value = bridgeField(result, from)) object[to] = *value;
        };
        json object = json::object();
        // Status 0 carries the card and amount fields, 1 and 3 carry a message, and the rest go
        // out as the bare number. Status 0 with only pay_amount "100" gives
        // callback(0,{"payAmount":"100"}), and status 2 gives callback(2).
        if (status == 0) {
          copy(object, "bankCode", "bank_code");
          copy(object, "cardNo", "card_no");
          copy(object, "payAmount", "pay_amount");
          copy(object, "processTime", "processTime");
        } else if (status == 1 || status == 3) {
          copy(object, "message", "error_message");
        } else {
          bridge->reply(callback, std::to_string(status));
          return;
        }
        bridge->reply(callback, std::to_string(status) + "," + jsPrettyValueLiteral(object));
      },
      cancel);
}

void ZQRWebViewInterface::shareWithParams(const json* params, const json* callback) {
  if (!checkWebBroswerToAppParams(params) || !checkWebBroswerToAppCallback(callback)) return;
  const json* typeValue = bridgeField(*params, "type");
  auto type = bridgeText(typeValue);
  if (!type) {
    showJSErrorMessage("type参数非法：" + describe(typeValue));
    return;
  }
  // Stays 0 when the type matches no entry; "TencentQQ" makes it 2. An unknown type raises no
  // alert: the page gets callback(0,param), with null for a missing param.
  int64_t number = 0;
  for (const auto& platform : kBridgeSharePlatforms) {
    if (*type == platform.type) number = platform.number;
  }
  onMain([number, shared = *params, callbackName = callback->get<std::string>()](ZQRWebViewInterface& self) {
    const json* param = bridgeField(shared, "param");
    if (number == 0) {
      self.reply(callbackName, "0," + jsValueLiteral(param ? *param : json(nullptr)));
      return;
    }
    auto img = bridgeText(bridgeField(shared, "img"));
    if (!img) {
      self.postShare(number, shared, callbackName, uikit::Image::named(kDefaultShareImage));
      return;
    }
    std::weak_ptr<ZQRWebViewInterface> weak = self.weak_from_this();
    // The share waits for the image. A load that brings none falls back to the default image, so a
    // bad img value does not stop the share.
    uikit::ImageLoader::shared().loadImage(
        nullptr, *img, nullptr, [weak, number, shared, callbackName](std::shared_ptr<uikit::Image> image) {
          auto bridge = weak.lock();
          if (!bridge) return;
          bridge->postShare(number, shared, callbackName, image ? image : uikit::Image::named(kDefaultShareImage));
        });
  });
}

void ZQRWebViewInterface::postShare(int64_t platform, const json& params, const std::string& callback,
                                    std::shared_ptr<uikit::Image> image) {
  auto page = container_.lock();
  if (!page) return;
  // A missing or non-text field becomes empty text here; title, url and describe are not required
  // of the page.
  auto text = [&params](const char* key) {
    const json* value = bridgeField(params, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
  };
  const json* paramValue = bridgeField(params, "param");
  // Copied because the answer comes after this method has returned. The page gets the value back
  // unchanged and can use it to tell which share an answer belongs to.
  const json param = paramValue ? *paramValue : json(nullptr);
  std::weak_ptr<ZQRWebViewInterface> weak = weak_from_this();
  shell::ZQRShareHelper::postSNSWithTypes(platform, text("title"), image, text("url"), text("describe"),
                                          std::any(std::static_pointer_cast<uikit::ViewController>(page)),
                                          [weak, callback, param](bool success) {
                                            if (auto bridge = weak.lock()) {
                                              bridge->reply(callback, std::string(success ? "1" : "0") + "," +
                                                                          jsValueLiteral(param));
                                            }
                                          });
}

// Turns the three positional arguments of the share handler into the params of a "share" request.
// The text is itself JSON, and its keys "src" and "discribe", spelled as the page sends them,
// become "url" and "describe". Text that cannot be parsed adds no fields, and the share goes on
// with the default image and empty texts. A missing type is left for shareWithParams to report.
void ZQRWebViewInterface::SNSShare(const json* type, const json* text, const json* param) {
  json params = json::object();
  if (type) params["type"] = *type;
  if (text && text->is_string()) {
    auto parsed = platform::BoundedJson::parse(text->get_ref<const std::string&>());
    if (parsed && parsed->is_object()) {
      const std::pair<const char*, const char*> keys[] = {
          {"title", "title"}, {"img", "img"}, {"url", "src"}, {"describe", "discribe"}};
      for (const auto& [to, from] : keys) {
        if (const json* value = bridgeField(*parsed, from)) params[to] = *value;
      }
    }
  }
  params["param"] = param ? *param : json(nullptr);
  // This form names no callback, so the answer goes to one fixed function in the page.
  const json callback = kShareReplyFunction;
  shareWithParams(&params, &callback);
}

// Needs visible as a number or boolean and raises an alert without it; handle is optional.
void ZQRWebViewInterface::shareConfigWithParams(const json* params, const json*) {
  if (!checkWebBroswerToAppParams(params)) return;
  const json* visibleValue = bridgeField(*params, "visible");
  if (!bridgeIsNumber(visibleValue)) {
    showJSErrorMessage("没有visible参数");
    return;
  }
  const bool visible = bridgeTruth(*visibleValue);
  auto handle = bridgeText(bridgeField(*params, "handle"));
  onMain([visible, handle](ZQRWebViewInterface& self) {
    auto page = self.container_.lock();
    if (!page) return;
    // Stays empty when the page names no handler, and the page controller then receives an empty
    // function.
    std::function<void()> tap;
    if (handle) {
      std::weak_ptr<ZQRWebViewInterface> weak = self.weak_from_this();
      tap = [weak, name = *handle] {
        // The page controller keeps this handler, so it holds the bridge weakly. evaluate checks
        // the address again at the tap, so a document that is not served by then gets no call.
        if (auto bridge = weak.lock()) bridge->evaluate(name + "()");
      };
    }
    page->configShareVisible(visible, tap);
  });
}

}  // namespace qf::web
