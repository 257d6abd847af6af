/*
 * Shows a two-button alert through one of two system interfaces, chosen by comparing the device's
 * version with 8.0; both end in cancelBlock or otherBlock. The object must already be owned by a
 * shared_ptr, since showing calls shared_from_this. On the older path it holds itself through
 * retainSelf_ until a button is reported; on the newer one the action closures hold it.
 */
#include "accountkit/ui/widgets/RQASMixAlertObject.h"

#include <charconv>
#include <vector>

#include "platform/runtime/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace qf::accountkit::ui {
namespace {

// A part without leading digits counts as 0, because from_chars then leaves the value alone:
// "10.3" gives {10, 3}, "8." gives {8, 0} and an empty text gives {0}.
std::vector<long> versionNumbers(const std::string& version) {
  std::vector<long> out;
  size_t start = 0;
  while (start <= version.size()) {
    size_t dot = version.find('.', start);
    std::string part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    long value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    out.push_back(value);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return out;
}

std::shared_ptr<uikit::ViewController> presenterFromFirstWindow() {
  auto windows = uikit::Application::shared().windows();
  if (windows.empty()) return nullptr;
  auto controller = windows.front()->rootViewController();
  while (controller) {
    auto presented = controller->presentedViewController();
    // Stops below an alert that is already showing: for root, page, alert the result is the page.
    if (!presented || std::dynamic_pointer_cast<uikit::AlertController>(presented)) break;
    controller = presented;
  }
  return controller;
}

}  // namespace

bool RQASMixAlertObject::systemVersionAtLeast(const std::string& version, const std::string& minimum) {
  auto a = versionNumbers(version), b = versionNumbers(minimum);
  size_t n = std::max(a.size(), b.size());
  // Padding with zeros makes "8" equal to "8.0". Comparing numbers puts "10.0" above "8.0", which
  // comparing texts would not.
  a.resize(n, 0);
  b.resize(n, 0);
  return a >= b;
}

void RQASMixAlertObject::showAlertViewFrom(uikit::ViewController* from, const std::string& title,
                                           const std::string& message, const std::string& cancelButtonTitle,
                                           std::function<void()> cancelHandle, const std::string& otherButtonTitle,
                                           std::function<void()> otherHandle) {
  cancelBlock = std::move(cancelHandle);
  otherBlock = std::move(otherHandle);
  auto self = shared_from_this();
  if (!systemVersionAtLeast(platform::Device::current().systemVersion, "8.0")) {
    auto alert = uikit::AlertView::make(title, message, self, cancelButtonTitle, {otherButtonTitle});
    alert->show();
    // Nothing else here keeps the object alive while the older alert is on screen.
    retainSelf_ = self;
    return;
  }
  auto alert = uikit::AlertController::make(title, message, uikit::AlertController::Style::Alert);
  alert->addAction(uikit::AlertAction::make(cancelButtonTitle, uikit::AlertAction::Style::Cancel, [self](uikit::AlertAction&) {
    if (self->cancelBlock) self->cancelBlock();
  }));
  alert->addAction(uikit::AlertAction::make(otherButtonTitle, uikit::AlertAction::Style::Default, [self](uikit::AlertAction&) {
    if (self->otherBlock) self->otherBlock();
  }));
  std::shared_ptr<uikit::ViewController> presenter = from ? from->sharedController() : presenterFromFirstWindow();
  // With no presenter the alert is not shown and neither block runs.
  if (presenter) presenter->present(alert, true);
}

void RQASMixAlertObject::alertViewClickedButtonAtIndex(uikit::AlertView&, int index) {
  // Keeps the object alive to the end of the method, even if a block or the reset below drops the
  // last other reference.
  auto keep = shared_from_this();
  if (index == 0 && cancelBlock) cancelBlock();
  if (index == 1 && otherBlock) otherBlock();
  retainSelf_.reset();
}

}  // namespace qf::accountkit::ui
