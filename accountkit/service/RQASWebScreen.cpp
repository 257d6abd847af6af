#include "accountkit/service/RQASWebScreen.h"

#include <mutex>

namespace qf::accountkit {
namespace {
std::mutex gMutex;
std::shared_ptr<RQASWebScreenPresenter> gPresenter;
}  // namespace

std::shared_ptr<RQASWebScreenPresenter> RQASWebScreen::presenter() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gPresenter;
}

void RQASWebScreen::installPresenter(std::shared_ptr<RQASWebScreenPresenter> p) {
  std::lock_guard<std::mutex> lock(gMutex);
  gPresenter = std::move(p);
}

}  // namespace qf::accountkit
