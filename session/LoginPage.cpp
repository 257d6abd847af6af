/*
 * Keeps the installed login page behind a mutex, starting with the interim one.
 */
#include "session/LoginPage.h"

#include <mutex>

#include "session/InterimLoginPage.h"

namespace qf::session {

namespace {

std::mutex& pageMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<LoginPage>& installedPage() {
  static std::shared_ptr<LoginPage> page = std::make_shared<InterimLoginPage>();
  return page;
}

}  // namespace

void setLoginPage(std::shared_ptr<LoginPage> page) {
  std::lock_guard lock(pageMutex());
  // Null is swapped for the interim page, so the slot stays filled and `loginPage` can dereference
  // it without a test.
  installedPage() = page ? std::move(page) : std::make_shared<InterimLoginPage>();
}

LoginPage& loginPage() {
  std::lock_guard lock(pageMutex());
  return *installedPage();
}

}  // namespace qf::session
