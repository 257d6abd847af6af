#include "accountkit/service/RQASToastView.h"

#include <atomic>
#include <mutex>

#include "accountkit/service/RQASLogger.h"

namespace qf::accountkit {
namespace {

class LoggingToast : public RQASToastPresenter {
 public:
  void showWithMessage(const std::string& message) override {
    RQASLogger::logWithType(RQASLogTypeInfo, "Toast: " + message);
  }
  void showActivityIndicatorWithMessage(const std::string& message) override {
    RQASLogger::logWithType(RQASLogTypeInfo, "Toast (busy): " + message);
  }
  void setEnabledToastType(unsigned) override {}
};

std::mutex gToastMutex;
std::shared_ptr<RQASToastPresenter> gToastPresenter;
std::atomic<unsigned> gToastMask{RQASToastTypeSuccess | RQASToastTypePrompt | RQASToastTypeError};

std::shared_ptr<RQASToastPresenter> presenter() {
  std::lock_guard<std::mutex> lock(gToastMutex);
  if (!gToastPresenter) gToastPresenter = std::make_shared<LoggingToast>();
  return gToastPresenter;
}

}  // namespace

void RQASToastView::showWithMessage(const std::string& message) { presenter()->showWithMessage(message); }

void RQASToastView::showWithMessage(const std::string& message, unsigned type) {
  if ((type & gToastMask.load()) != 0) presenter()->showWithMessage(message);
}

void RQASToastView::showActivityIndicatorWithMessage(const std::string& message) {
  presenter()->showActivityIndicatorWithMessage(message);
}

void RQASToastView::setEnabledToastType(unsigned mask) {
  gToastMask.store(mask);
  presenter()->setEnabledToastType(mask);
}

unsigned RQASToastView::enabledToastType() { return gToastMask.load(); }

void RQASToastView::installPresenter(std::shared_ptr<RQASToastPresenter> p) {
  std::lock_guard<std::mutex> lock(gToastMutex);
  gToastPresenter = std::move(p);
}

}  // namespace qf::accountkit
