/*
 * Receives app-wide notifications and turns them into tab switches, pops and page pushes. Each
 * handler first checks the loosely typed object it is given and returns without navigating when
 * the object does not fit. Requests that change tab and then open a page go through
 * `popThenSwitch`, which clears the old stack, waits, switches, and hands the new tab's stack to a
 * callback. Push notices take another path: they open their page on the stack in front, which may
 * belong to the pay-result window. The login handler does not navigate; it sends the device token
 * with the user's ids.
 */
#include "shell/startup/ZQRMainViewController.h"

#include <charconv>
#include <limits>
#include <string>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "network/ZQRNetworkClient.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Window.h"
#include "session/SafeHandle.h"
#include "session/WebContainer.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/routing/PageInputs.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/services/ZQRConstant.h"
#include "shell/startup/ZQRPushMessageModel.h"

namespace qf::shell {
namespace {

using nlohmann::json;

// Reads a whole number from JSON without rounding or wrapping: 3, 3.0 and "3" give 3, while 3.5,
// "3a" and an empty text give none.
std::optional<long long> integerOf(const json& value) {
  // Unsigned has to be tested first, because nlohmann's `is_number_integer` is true for unsigned
  // values too, and reading one above the signed maximum as `long long` would wrap to a negative
  // number.
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(n);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    // A number past the integer range (a payload's type of twenty digits)
    // has no integer to read; converting it would be undefined.
    if (!(d >= -0x1p63 && d < 0x1p63)) return std::nullopt;
    // Casting to an integer and back drops any fraction, so 2.5 becomes 2.0, differs from the
    // original and is refused.
    if (d != static_cast<double>(static_cast<long long>(d))) return std::nullopt;
    return static_cast<long long>(d);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    long long n = 0;
    // `from_chars` stops at the first character it cannot use, so the end pointer must reach the
    // end of the text. It also takes no leading blank or plus sign: " 3" and "+3" give none, "-1"
    // gives -1.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
  }
  return std::nullopt;
}

// A number object of any of the kinds posters use, as JSON.
std::optional<json> jsonOf(const std::any& object) {
  // `any_cast` matches the exact stored type and converts nothing. A poster that sends an
  // unsigned, a float or a `const char*` gets none here until a line for that type is added.
  if (auto* j = std::any_cast<json>(&object)) return *j;
  if (auto* i = std::any_cast<int>(&object)) return json(*i);
  if (auto* l = std::any_cast<long>(&object)) return json(*l);
  if (auto* ll = std::any_cast<long long>(&object)) return json(*ll);
  if (auto* d = std::any_cast<double>(&object)) return json(*d);
  if (auto* s = std::any_cast<std::string>(&object)) return json(*s);
  return std::nullopt;
}

// A missing member and a null one both give none. A value that is not a string comes back as its
// JSON text, so a messageId sent as the number 42 reads as "42".
std::optional<std::string> textMember(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

constexpr auto pushHidingTabBar = &ZQRBannerClickHandler::pushHidingTabBar;
constexpr auto isWebAddress = &ZQRBannerClickHandler::isWebAddress;

}  // namespace

// Observing is a separate step after construction because `observe` calls `shared_from_this`,
// which works only once a `shared_ptr` owns the object.
std::shared_ptr<ZQRMainViewController> ZQRMainViewController::make() {
  auto controller = std::make_shared<ZQRMainViewController>();
  controller->observe();
  return controller;
}

void ZQRMainViewController::observe() {
  auto& centre = platform::NotificationCenter::defaultCenter();
  // The handlers hold the controller weakly, so a registration does not keep it alive, and a
  // notification arriving after its end does nothing.
  std::weak_ptr<ZQRMainViewController> weak = std::static_pointer_cast<ZQRMainViewController>(shared_from_this());
  auto on = [&](const char* name, void (ZQRMainViewController::*handler)(const std::any&)) {
    tokens_.push_back(centre.addObserver(name, nullptr, [weak, handler](const platform::Notification& n) {
      if (auto self = weak.lock()) ((*self).*handler)(n.object);
    }));
  };
  on(kSelectIndexNotification, &ZQRMainViewController::someSelectedIndex);
  on(accountkit::kRQASDidLoginNotification, &ZQRMainViewController::loginNotification);
  on(kSelectIndexPushNameNotification, &ZQRMainViewController::selectedIndexPushClassName);
  on(kPushNotification, &ZQRMainViewController::uMPushNotice);
  on(kTransactionRecordsNotification, &ZQRMainViewController::transactionRecords);
  // Registered apart from the others because `popRootVC` takes no object and so does not fit the
  // handler signature of `on`.
  tokens_.push_back(centre.addObserver(kPopRootNotification, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->popRootVC();
  }));
}

void ZQRMainViewController::viewDidLoad() {
  TabBarController::viewDidLoad();
  view()->backgroundColor = uikit::Color::white();
  setDelegate(session::SafeHandle::share());
}

// The upper limit 3 matches the four tabs and has to change with their number. For example, "2"
// and 2.0 both give 2, while 4, -1 and 2.5 give none.
std::optional<size_t> ZQRMainViewController::tabIndex(const json& value) {
  auto n = integerOf(value);
  if (!n || *n < 0 || *n > 3) return std::nullopt;
  return static_cast<size_t>(*n);
}

std::optional<size_t> ZQRMainViewController::tabIndex(const std::any& value) {
  auto j = jsonOf(value);
  return j ? tabIndex(*j) : std::nullopt;
}

// Null when the selected controller is not a navigation controller, so callers check the result or
// pass it on as possibly null.
std::shared_ptr<uikit::NavigationController> ZQRMainViewController::currentNav() const {
  return std::dynamic_pointer_cast<uikit::NavigationController>(selectedViewController());
}

void ZQRMainViewController::someSelectedIndex(const std::any& object) {
  auto nav = currentNav();
  auto index = tabIndex(object);
  // Both conditions are checked before anything moves, so a bad index leaves the current stack as
  // it was.
  if (!nav || !index) return;
  // The pop comes before the switch because `nav` is the stack of the tab being left; that tab
  // then shows its root when the user returns to it.
  nav->popToRoot(false);
  setSelectedIndex(*index);
  session::SafeHandle::share()->whichIndex = 0;
}

void ZQRMainViewController::popRootVC() {
  if (auto nav = currentNav()) nav->popToRoot(true);
}

bool ZQRMainViewController::popVCResentWithClallName(const std::optional<std::string>& className,
                                                     const std::shared_ptr<uikit::ViewController>& current) {
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(current);
  if (!nav || !className) return false;
  // The search runs from the root upwards, so with two pages of the same class the lower one is
  // chosen and everything above it is popped.
  for (const auto& page : nav->viewControllers()) {
    if (page->className() == *className) {
      nav->popTo(page, true);
      return true;
    }
  }
  return false;
}

void ZQRMainViewController::popThenSwitch(
    size_t index, std::function<void(const std::shared_ptr<uikit::NavigationController>&)> then) {
  std::weak_ptr<ZQRMainViewController> weak = std::static_pointer_cast<ZQRMainViewController>(shared_from_this());
  // The stack is fixed now, at the call, so the later pop acts on the tab that was selected when
  // the request came, even if the selection changes before the block runs.
  std::weak_ptr<uikit::NavigationController> stack = currentNav();
  platform::RunLoop::main().post([weak, stack, index, then] {
    if (auto nav = stack.lock()) nav->popToRoot(false);
    // The switch waits `kSwitchDelay` (0.1 s) after the pop has been issued. If the controller is
    // gone by then, neither the switch nor `then` happens.
    platform::RunLoop::main().postAfter(kSwitchDelay, [weak, index, then] {
      auto self = weak.lock();
      if (!self) return;
      self->setSelectedIndex(index);
      // `currentNav` is read after the switch, so `then` gets the stack of the new tab, or null if
      // that tab has no navigation controller. `index` is not checked here; callers pass a value
      // from `tabIndex` or a constant within its range.
      if (then) then(self->currentNav());
    });
  });
}

void ZQRMainViewController::selectedIndexPushClassName(const std::any& object) {
  auto* dictionary = std::any_cast<json>(&object);
  if (!dictionary || !dictionary->is_object()) return;
  std::optional<std::string> className;
  if (auto it = dictionary->find("className"); it != dictionary->end() && it->is_string()) {
    className = it->get<std::string>();
  }
  // A page of this class already on the current stack wins: it is popped to and "selectindex" is
  // not read. Without a class name this returns false and the request goes on as a plain tab
  // switch.
  if (popVCResentWithClallName(className, selectedViewController())) return;
  auto it = dictionary->find("selectindex");
  auto index = it == dictionary->end() ? std::nullopt : tabIndex(*it);
  if (!index) return;
  popThenSwitch(*index, [className](const std::shared_ptr<uikit::NavigationController>& nav) {
    if (!nav || !className) return;
    auto& registry = platform::ClassRegistry::shared();
    // A name the registry does not know names no class: only the tab switches.
    if (!registry.isRegistered(*className)) return;
    // If the tab's root page is already of the requested class or derived from it, the switch
    // alone shows it, and a push would put a second such page on top.
    auto root = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
    if (root && registry.isKindOf(root->className(), *className)) return;
    pushHidingTabBar(nav, registry.create<uikit::ViewController>(*className));
  });
}

void ZQRMainViewController::transactionRecords(const std::any& object) {
  auto value = jsonOf(object);
  // Unlike the tab index, a number sent as text is ignored here.
  if (!value || !value->is_number()) return;
  // Kind 1 opens the current tab of the order list and kind 2 the transfer tab; other numbers,
  // floats included, open finance.
  const long long kind = value->is_number_integer() ? value->get<long long>() : 0;
  const std::string fragment = kind == 1 ? "#tab=current" : kind == 2 ? "#tab=transfer" : "#tab=finance";
  popThenSwitch(3, [fragment](const std::shared_ptr<uikit::NavigationController>& nav) {
    const std::string url = ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/myorder/orderlist.html" + fragment;
    pushHidingTabBar(nav, session::webContainer()->createWebViewWithUrl(url, "订单记录"));
  });
}

void ZQRMainViewController::loginNotification(const std::any& object) {
  auto* user = std::any_cast<std::shared_ptr<accountkit::RQUserModel>>(&object);
  // The object must hold exactly a `shared_ptr` to the user model, and the pointer and the uid are
  // checked before use.
  if (!user || !*user || (*user)->uid.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  auto deviceToken = defaults.stringForKey(kDeviceTokenKey);
  // Without a stored device token there is nothing to register, so no request is sent. A missing
  // `ssoToken` or client id does not stop it; each goes out as an empty string.
  if (!deviceToken || deviceToken->empty()) return;
  network::ZQRNetworkClient::fetchQuorUserId((*user)->uid, (*user)->ssoToken.value_or(""), *deviceToken,
                                             defaults.stringForKey(kClientIdKey).value_or(""),
                                             [](bool, std::shared_ptr<model::ZQRNetworkModel>) {},
                                             model::ZQRModelClass::of<ZQRPushMessageModel>("ZQRPushMessageModel"));
}

std::shared_ptr<uikit::NavigationController> ZQRMainViewController::pushTarget() const {
  std::shared_ptr<uikit::ViewController> target = selectedViewController();
  for (const auto& window : uikit::Application::shared().windows()) {
    // A window tagged as the pay result replaces the selected tab as target, so the page opens
    // there and not beneath it. If several windows carry the tag, the last in the list counts. If
    // its root is not a navigation controller the result is null, with no return to the tab.
    if (window->accessibilityValue == kPayResultWindowValue) target = window->rootViewController();
  }
  return std::dynamic_pointer_cast<uikit::NavigationController>(target);
}

void ZQRMainViewController::uMPushNotice(const std::any& object) {
  auto* payload = std::any_cast<json>(&object);
  if (!payload || !payload->is_object()) return;
  auto target = pushTarget();
  if (!target) return;
  // This runs before "param" is read, so a notice whose content turns out unusable still closes a
  // presented page.
  if (target->presentedViewController()) target->dismiss(true);

  auto paramText = payload->find("param");
  if (paramText == payload->end() || !paramText->is_string()) return;
  std::string problem;
  // "param" is JSON carried as text inside the payload, so it needs a parse of its own. A failure
  // is reported as a warning and ends the handling.
  auto parsed = platform::BoundedJson::parse(paramText->get<std::string>(), &problem);
  if (!parsed) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "push notice: the param text " + problem + "; ignored");
    return;
  }
  if (!parsed->is_object()) return;
  const json& param = *parsed;

  const auto messageId = textMember(param, "messageId");
  // The opened message is reported before the type is examined, so a notice that leads to no page
  // is still counted. It needs a signed-in user with both uid and `ssoToken`; the non-empty test
  // also guarantees that the dereference of `ssoToken` below has a value.
  if (auto model = session::ZQRUserInfoCenter::share()->userModel; model && messageId) {
    auto user = model->user();
    if (user && !user->uid.empty() && !user->ssoToken.value_or("").empty()) {
      network::ZQRNetworkClient::fetchOpenBannerQuorUserId(
          user->uid, *user->ssoToken, *messageId, [](bool, std::shared_ptr<model::ZQRNetworkModel>) {},
          model::ZQRModelClass::of<ZQRPushMessageModel>("ZQRPushMessageModel"));
    }
  }

  // "transtype" and "type" sit in the outer payload, while the values for the page come from the
  // parsed `param`. The type may be a number or decimal text, so "1" works like 1.
  const auto transtype = textMember(*payload, "transtype");
  auto typeIt = payload->find("type");
  const auto type = typeIt == payload->end() ? std::nullopt : integerOf(*typeIt);
  if (!transtype || !type) return;
  auto& registry = platform::ClassRegistry::shared();
  if (*transtype == "native") {
    if (*type == 0) {
      auto page = registry.create<uikit::ViewController>("ZQRFixedFinacialDetailViewController");
      auto model = std::make_shared<wealth::ZQRProjectDetailModel>();
      auto displayCode = textMember(param, "displayCode");
      auto venderCode = textMember(param, "venderCode");
      // The two codes are set together or not at all, and the title only along with them. The page
      // is pushed in either case.
      if (displayCode && venderCode) {
        model->displayCode = *displayCode;
        model->venderCode = *venderCode;
        model->displayName = textMember(param, "title").value_or("");
      }
      if (auto input = std::dynamic_pointer_cast<ZQRProjectDetailInput>(page)) input->setProjectDetailMoel(model);
      pushHidingTabBar(target, page);
    } else if (*type == 3) {
      auto displayCode = textMember(param, "displayCode");
      // Here the code is required: without it no page is made.
      if (!displayCode) return;
      auto page = registry.create<uikit::ViewController>("ZQRCurrentFinancialVC");
      // The page is reached through an input interface, so this code needs no knowledge of its
      // concrete class; a page without that interface gets no code.
      if (auto input = std::dynamic_pointer_cast<ZQRDisplayCodeInput>(page)) input->setDisplayCode(*displayCode);
      pushHidingTabBar(target, page);
    }
    return;
  }
  if (*transtype != "web") return;
  auto url = textMember(param, "url");
  // Only web addresses load: a payload cannot open local files or other schemes.
  if (!url || !isWebAddress(*url)) return;
  // Type 1 goes through the mediator's route and does not use `target`; type 2 pushes a web page
  // onto it directly. Other types open nothing.
  if (*type == 1) {
    RouteParams params{{"url", *url}};
    if (auto id = textMember(param, "id")) params["id"] = *id;
    ZQBusMediator::shared().routeURL("qorfinity://MessageNews/Detail", RouteRule{{kZQRouteHiddenKey, 1}}, params);
  } else if (*type == 2) {
    pushHidingTabBar(target, session::webContainer()->createWebViewWithUrl(*url, textMember(param, "title").value_or("")));
  }
}

}  // namespace qf::shell
