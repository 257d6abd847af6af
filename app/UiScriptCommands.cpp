// Script commands that act on the screen as a person would, and the screen
// section of `dump`, through the UI toolkit's screen driver.

#include <filesystem>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>

#include "app/LaunchHooks.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/ImagePickerController.h"
#include "platform/partners/WalletSdk.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/web/WebContentView.h"
#include "web/ZQRWebView.h"

namespace qf::app {
namespace {

using uikit::driver::DriverResult;
using uikit::driver::ScreenDriver;

// Words after the command form one text, so that quotes are optional.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) {
    text += text.empty() ? "" : " ";
    text += a;
  }
  return text;
}

std::optional<std::string> outcome(const DriverResult& r) {
  if (r) return std::nullopt;
  return r.error;
}

// What the pay service reports for a paid order: the order's amount and the
// card the app preselected for it (its number and bank), from what the app
// asked of the wallet.
nlohmann::json paidAnswer(const platform::partners::WalletStandIn& wallet) {
  nlohmann::json paid = nlohmann::json::object();
  for (const auto& call : wallet.calls()) {
    const auto& arguments = call.arguments;
    if (call.name.rfind("orderAndPay:", 0) == 0) {
      paid = nlohmann::json::object();
      const auto params = arguments.is_object() ? arguments.value("payParams", nlohmann::json()) : nlohmann::json();
      if (params.is_object() && params.contains("amount") && params["amount"].is_string()) {
        paid["pay_amount"] = params["amount"];
      }
    } else if (call.name == "setSelectBankCardInfo:" && arguments.is_object()) {
      for (const char* key : {"lastNo", "bankCardNoMask"}) {
        if (arguments.contains(key) && arguments[key].is_string()) paid["card_no"] = arguments[key];
      }
      // The result page names the bank and shows its icon by this code.
      if (arguments.contains("bankCode") && arguments["bankCode"].is_string()) {
        paid["bank_code"] = arguments["bankCode"];
      }
    }
  }
  return paid;
}

// The wallet's answer to the order its pay page shows, as the pay service
// would give it: paid (status 0), failed (status 1, with the message when
// one is given) or cancelled on the pay page.
std::optional<std::string> answerWallet(const std::vector<std::string>& args, ScriptContext& context) {
  using platform::partners::WalletStandIn;
  constexpr int64_t kPaid = 0;
  constexpr int64_t kFailed = 1;
  if (args.empty() || (args[0] != "pay" && args[0] != "cancel" && args[0] != "fail")) {
    return context.usageError("wallet needs pay, cancel or fail");
  }
  const std::string& answer = args[0];
  const std::string message = joined({args.begin() + 1, args.end()});
  if (answer != "fail" && !message.empty()) return context.usageError("wallet " + answer + " takes no message");
  auto wallet = std::dynamic_pointer_cast<WalletStandIn>(platform::partners::WalletSDKHeader::shared());
  if (!wallet) return "the wallet framework here is not the stand-in";
  auto page = wallet->payPage();
  if (!wallet->hasOpenOrder() || !page || !page->isViewLoaded() || !page->view()->window()) {
    return "no order waits on the wallet's pay page";
  }
  if (answer == "cancel") {
    wallet->reportCancel();
  } else if (answer == "pay") {
    wallet->reportResult(paidAnswer(*wallet), kPaid);
  } else {
    nlohmann::json result = nlohmann::json::object();
    if (!message.empty()) result["error_message"] = message;
    wallet->reportResult(result, kFailed);
  }
  return std::nullopt;
}

// The kind of failure and what the script threw, nothing else of the page.
std::string pageScriptFailure(const platform::script::PageRunResult& result) {
  const std::string kind = platform::script::pageRunStatusName(result.status);
  std::string text = "the page's script failed (" + kind + ")";
  if (!result.error.empty() && result.error != kind) text += ": " + result.error;
  return text;
}

// Script of the web page on screen, run in its main frame as the page's own
// script would run (what it calls of the client arrives as from the page).
std::optional<std::string> runPageScript(const std::string& script, ScriptContext& context) {
  if (script.empty()) return context.usageError("page needs a script");
  for (const auto& view : ScreenDriver::findByClassName("ZQRWebView")) {
    auto page = std::dynamic_pointer_cast<web::ZQRWebView>(view);
    if (!page || !page->webView() || page->webView()->documentURL().empty()) continue;
    // A script held by a page's alert (its own, or an earlier script's that
    // it queues behind) ends once the alert is answered, and one queued
    // behind the page's turn (its scripts used their slice of this one) once
    // the clock moves on: a failure then fails the run there.
    const bool behindAlert = page->webView()->waitingForPanel();
    auto returned = std::make_shared<bool>(false);
    const auto result = page->webView()->runPageScript(
        script, [returned, endedLater = context.endedLater](const platform::script::PageRunResult& ended) {
          if (!*returned || !endedLater) return;
          endedLater(ended.ok() ? std::nullopt : std::optional<std::string>(pageScriptFailure(ended)));
        });
    *returned = true;
    if (result.status == platform::script::PageRunStatus::kWaiting) {
      if (behindAlert) {
        context.stillWaiting = "never ran: the script ended while it waited behind an alert nobody answered";
      } else if (page->webView()->waitingForPanel()) {
        context.stillWaiting =
            "never ran to its end: the script ended while it waited on its alert, which nobody answered";
      } else {
        const auto slice = uikit::WebContentView::scriptLimits().yieldSlice.count();
        context.stillWaiting = "never ran: the script ended while it waited for the page's next turn (its scripts "
                               "had used their " +
                               std::to_string(slice) + " ms of this one; an advance of the clock gives it)";
      }
      return std::nullopt;
    }
    if (!result.ok()) return pageScriptFailure(result);
    return std::nullopt;
  }
  return "no web page with a document is on screen";
}

// The picture the phone's camera sees for the next stills.
std::optional<std::string> chooseCameraPicture(const std::vector<std::string>& args, ScriptContext& context) {
  if (args.size() != 1 || args[0].empty()) return context.usageError("camera needs one picture file");
  if (!platform::media::CaptureStillImageOutput::setStillImageFile(args[0])) {
    return "camera cannot read the picture file " + args[0];
  }
  return std::nullopt;
}

// The person's answer on the album picker on screen: a file or Cancel.
std::optional<std::string> answerPicker(const std::vector<std::string>& args, ScriptContext& context) {
  if (args.size() != 1 || args[0].empty()) return context.usageError("pick needs a picture file or cancel");
  auto picker = platform::media::ImagePickerController::showingPicker();
  if (!picker) return "no photo picker is on screen";
  if (args[0] == "cancel") {
    picker->cancel();
    return std::nullopt;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(args[0], ec)) return "pick cannot read the picture file " + args[0];
  picker->pickFile(args[0]);
  return std::nullopt;
}

const LaunchHooks::Registrar kUiCommands([] {
  registerScriptCommand("tap", "tap TEXT|#ID", [](const std::vector<std::string>& args, ScriptContext& context) {
    if (args.empty()) return context.usageError("tap needs the text shown on what to tap");
    const std::string target = joined(args);
    if (target.size() > 1 && target[0] == '#') {
      // By accessibility identifier: views that show no text (the guide's button).
      auto found = ScreenDriver::findByAccessibilityId(target.substr(1));
      if (found.empty()) return std::optional<std::string>("nothing on screen has the identifier " + target);
      return outcome(ScreenDriver::tapView(found.front()));
    }
    return outcome(ScreenDriver::tap(target));
  });
  // A walk checks where it is before it acts there: a drag or a tap on the
  // wrong page may well succeed.
  registerScriptCommand("expect", "expect TEXT|#ID", [](const std::vector<std::string>& args, ScriptContext& context) {
    if (args.empty()) return context.usageError("expect needs the text that should show");
    const std::string target = joined(args);
    if (target.size() > 1 && target[0] == '#') {
      if (!ScreenDriver::findByAccessibilityId(target.substr(1)).empty()) return std::optional<std::string>();
      return std::optional<std::string>("nothing on screen has the identifier " + target);
    }
    if (!ScreenDriver::findByText(target).empty()) return std::optional<std::string>();
    return std::optional<std::string>("nothing on screen shows \"" + target + "\"");
  });
  registerScriptCommand("page", "page SCRIPT", [](const std::vector<std::string>&, ScriptContext& context) {
    return runPageScript(context.rawArguments, context);
  });
  registerScriptCommand("type", "type TEXT", [](const std::vector<std::string>& args, ScriptContext& context) {
    if (args.empty()) return context.usageError("type needs a text");
    return outcome(ScreenDriver::type(joined(args)));
  });
  registerScriptCommand("camera", "camera FILE", [](const std::vector<std::string>& args, ScriptContext& context) {
    return chooseCameraPicture(args, context);
  });
  registerScriptCommand("pick", "pick FILE|cancel", [](const std::vector<std::string>& args, ScriptContext& context) {
    return answerPicker(args, context);
  });
  registerScriptCommand("back", "back", [](const std::vector<std::string>& args, ScriptContext& context) {
    if (!args.empty()) return context.usageError("back takes no argument");
    return outcome(ScreenDriver::back());
  });
  registerScriptCommand("alert", "alert TITLE", [](const std::vector<std::string>& args, ScriptContext& context) {
    if (args.empty()) return context.usageError("alert needs the title of the button to tap");
    return outcome(ScreenDriver::tapAlertButton(joined(args)));
  });
  registerScriptCommand("wallet", "wallet pay|cancel|fail [MESSAGE]",
                        [](const std::vector<std::string>& args, ScriptContext& context) {
                          return answerWallet(args, context);
                        });
  LaunchHooks::registerDumpSection(100, "screen", [](std::ostream& out) {
    if (uikit::Application::shared().visibleWindows().empty()) {
      out << "(no window on screen)\n";
      return;
    }
    out << ScreenDriver::dump();
  });
});

}  // namespace
}  // namespace qf::app
