/*
 * Keeps one presenter for the whole process under a mutex; readers get their own shared reference,
 * so a presenter replaced meanwhile stays alive while they use it.
 */
#include "accountkit/service/RQASWebScreen.h"

#include <mutex>

namespace qf::accountkit {
namespace {
std::mutex gWebScreenMutex;
std::shared_ptr<RQASWebScreenPresenter> gWebScreenPresenter;
}  // namespace

std::shared_ptr<RQASWebScreenPresenter> RQASWebScreen::presenter() {
  std::lock_guard<std::mutex> lock(gWebScreenMutex);
  return gWebScreenPresenter;
}

void RQASWebScreen::installPresenter(std::shared_ptr<RQASWebScreenPresenter> p) {
  std::lock_guard<std::mutex> lock(gWebScreenMutex);
  gWebScreenPresenter = std::move(p);
}

}  // namespace qf::accountkit
