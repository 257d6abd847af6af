/*
 * Keeps one process-wide record of a running purchase: an active flag, two blocks and a weak link
 * to the page it began on. Both pay methods fill the record through start; the fixed-deposit one
 * then pushes a detail page carrying the two codes. One mutex guards the fields, and reset empties
 * them.
 */
#include "features/buy/ZQRLinesOfBusinessPayManger.h"

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "shell/routing/PageInputs.h"

namespace qf::buy {

ZQRLinesOfBusinessPayManger& ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault() {
  static ZQRLinesOfBusinessPayManger manager;
  return manager;
}

// Replaces the flag, block and page of an earlier purchase in one locked step, but leaves
// cancleSDK_ as it was. The mutex is not recursive, so the lock has to end here, before the caller
// pushes a page that may use the accessors.
void ZQRLinesOfBusinessPayManger::start(const std::shared_ptr<uikit::ViewController>& page, PayResultBlock block) {
  std::lock_guard lock(mutex_);
  isActivation_ = true;
  paySdkFinished_ = std::move(block);
  currentController_ = page;
}

void ZQRLinesOfBusinessPayManger::payFixedDepositLinesWithDisplayCode(
    const std::string& displayCode, const std::string& venderCode,
    const std::shared_ptr<uikit::ViewController>& currentViewController, PayResultBlock payResultBlock) {
  start(currentViewController, std::move(payResultBlock));
  auto navigation = currentViewController ? currentViewController->navigationController() : nullptr;
  if (!navigation) return;
  auto detail = platform::ClassRegistry::shared().create<uikit::ViewController>(kDetailPageClassName);
  // A null detail also casts to null, so this one check covers both a page that was not created
  // and one that takes no product.
  auto* input = dynamic_cast<shell::ZQRProjectDetailInput*>(detail.get());
  if (!input) return;
  // The detail page loads the product by these two codes.
  auto model = std::make_shared<wealth::ZQRProjectDetailModel>();
  model->displayCode = displayCode;
  model->venderCode = venderCode;
  input->setProjectDetailMoel(model);
  navigation->push(detail, true);
}

void ZQRLinesOfBusinessPayManger::payCurrentDepositLinesWithDisplayCode(
    const std::string& /*displayCode*/, const std::string& /*venderCode*/,
    const std::shared_ptr<uikit::ViewController>& currentViewController, PayResultBlock payResultBlock) {
  start(currentViewController, std::move(payResultBlock));
}

void ZQRLinesOfBusinessPayManger::reset() {
  std::lock_guard lock(mutex_);
  isActivation_ = false;
  paySdkFinished_ = nullptr;
  cancleSDK_ = nullptr;
  currentController_.reset();
}

bool ZQRLinesOfBusinessPayManger::isActivation() const {
  std::lock_guard lock(mutex_);
  return isActivation_;
}

void ZQRLinesOfBusinessPayManger::setIsActivation(bool active) {
  std::lock_guard lock(mutex_);
  isActivation_ = active;
}

// Hands out a copy, so the caller runs the block outside the lock. It is empty after reset; test
// it before calling.
ZQRLinesOfBusinessPayManger::PayResultBlock ZQRLinesOfBusinessPayManger::paySdkFinished() const {
  std::lock_guard lock(mutex_);
  return paySdkFinished_;
}

void ZQRLinesOfBusinessPayManger::setPaySdkFinished(PayResultBlock block) {
  std::lock_guard lock(mutex_);
  paySdkFinished_ = std::move(block);
}

std::function<void()> ZQRLinesOfBusinessPayManger::cancleSDK() const {
  std::lock_guard lock(mutex_);
  return cancleSDK_;
}

void ZQRLinesOfBusinessPayManger::setCancleSDK(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  cancleSDK_ = std::move(block);
}

// Null once the page is gone or after reset.
std::shared_ptr<uikit::ViewController> ZQRLinesOfBusinessPayManger::currentController() const {
  std::lock_guard lock(mutex_);
  return currentController_.lock();
}

void ZQRLinesOfBusinessPayManger::setCurrentController(const std::shared_ptr<uikit::ViewController>& page) {
  std::lock_guard lock(mutex_);
  currentController_ = page;
}

}  // namespace qf::buy
