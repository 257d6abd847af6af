/*
 * Runs the life cycle of the single application object and keeps its windows, its background tasks
 * and the URLs it was asked to open. Each life-cycle step calls the delegate first and then posts
 * the matching notification, and the steps call one another so that a jump from Active to
 * Background still passes through resigning. Windows are kept as raw pointers in the order made or
 * last shown, and listing them turns those into owning pointers sorted by level. The key window is
 * held weakly and handed on when it resigns.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/InputViewHost.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

// Never destroyed at exit: pages released then could reach singletons that
// are already gone. reset() (tests) does release the old one.
static Application*& instance() {
  // The initialiser runs once, so the restart hook is registered a single time however often
  // reset() swaps the object. Returning a reference to the pointer is what lets reset() replace
  // it.
  static Application* app = [] {
    qf::platform::Runtime::addRestartHook("platform.ui", [] { Application::resetForNewProcess(); });
    return new Application();
  }();
  return app;
}

Application& Application::shared() { return *instance(); }

void Application::resetForNewProcess() {
  Responder::clearFirstResponder();
  InputViewHost::reset();
  reset();
  Keyboard::shared().reset();
  ImageLoader::setShared(nullptr);
  ViewAnimation::clearRecords();
  View::discardPendingLayout();
}

void Application::reset() {
  Application* old = instance();
  // The new object is in place before the old one is deleted, so code that runs during the
  // deletion, such as a delegate's destructor, gets a live object from shared().
  instance() = new Application();
  delete old;
  NavigationBar::appearance() = {};
}

static void post(const char* name) { qf::platform::NotificationCenter::defaultCenter().post(name); }

bool Application::launch(const nlohmann::json& options) {
  assertMainThread("Application::launch");
  // The launch sets many defaults one after the other; they reach the file
  // in one write when it returns.
  qf::platform::UserDefaults::WriteHold hold(qf::platform::UserDefaults::standard());
  state_ = State::Inactive;
  bool ok = true;
  // The local copy keeps the delegate alive through the call even if it replaces itself with
  // setDelegate(). Without a delegate the launch counts as successful.
  if (auto d = delegate_) ok = d->didFinishLaunching(*this, options);
  post(kDidFinishLaunching);
  // This happens even when the delegate returned false; that answer only goes back to the caller.
  becomeActive();
  return ok;
}

void Application::becomeActive() {
  if (state_ == State::Active) return;
  // Set before the callbacks, so they read Active; resignActive() does the reverse and its
  // callbacks still read Active.
  state_ = State::Active;
  if (auto d = delegate_) d->didBecomeActive(*this);
  post(kDidBecomeActive);
}

void Application::resignActive() {
  if (state_ != State::Active) return;
  if (auto d = delegate_) d->willResignActive(*this);
  post(kWillResignActive);
  state_ = State::Inactive;
}

void Application::enterBackground() {
  if (state_ == State::Background) return;
  // From Active this sends the resign callbacks first; from Inactive it returns at once.
  resignActive();
  state_ = State::Background;
  if (auto d = delegate_) d->didEnterBackground(*this);
  post(kDidEnterBackground);
}

void Application::enterForeground() {
  if (state_ != State::Background) return;
  if (auto d = delegate_) d->willEnterForeground(*this);
  post(kWillEnterForeground);
  state_ = State::Inactive;
  becomeActive();
}

void Application::terminate() {
  if (auto d = delegate_) d->willTerminate(*this);
  post(kWillTerminate);
}

bool Application::handleOpenURL(const std::string& url, const nlohmann::json& options) {
  if (auto d = delegate_) return d->openURL(*this, url, options);
  return false;
}

static std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string s = url.substr(0, colon);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Application::canOpenURL(const std::string& url) const {
  // The settings URL is compared whole and never reaches the scheme set, so offersSettingsURL
  // alone decides.
  if (url == kOpenSettingsURLString) return offersSettingsURL;
  return openableSchemes.count(schemeOf(url)) > 0;
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  opened_.push_back(url);
  return true;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (auto* w : windows_) {
    // A window being destroyed has no owner left.
    if (auto held = std::static_pointer_cast<Window>(w->weak_from_this().lock())) out.push_back(std::move(held));
  }
  // Stability keeps list order within a level: A, B, C at levels 0, 1, 0 come out as A, C, B.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->windowLevel < b->windowLevel; });
  return out;
}

std::vector<std::shared_ptr<Window>> Application::visibleWindows() const {
  auto out = windows();
  std::erase_if(out, [](const auto& w) { return !w->isVisible(); });
  return out;
}

void Application::addWindow(Window* window) {
  // Erasing first prevents duplicates and moves a window shown again to the end of its level.
  std::erase(windows_, window);
  windows_.push_back(window);
}

void Application::removeWindow(const Window* window) {
  std::erase(windows_, window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  if (std::find(windows_.begin(), windows_.end(), window.get()) == windows_.end()) addWindow(window.get());
  key_ = window;
}

void Application::windowResignedKey(const Window* window) {
  if (key_.lock().get() != window) return;
  key_.reset();
  auto visible = visibleWindows();
  // Walking backwards finds the highest level and, within it, the window last shown. The resigning
  // window may still be visible, so it is skipped; with no other candidate there is no key window.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    if (it->get() != window) {
      key_ = *it;
      break;
    }
  }
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
  // Incrementing first makes the first identifier 1, which keeps 0 free for
  // kInvalidBackgroundTask.
  BackgroundTaskIdentifier id = ++backgroundTasksBegun_;
  backgroundTasks_[id] = std::move(expirationHandler);
  return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) { backgroundTasks_.erase(identifier); }

void Application::expireBackgroundTasks() {
  // A handler ends its own task, so walk a copy.
  auto tasks = backgroundTasks_;
  for (auto& [id, handler] : tasks)
    if (handler && backgroundTasks_.count(id)) handler();
}

}  // namespace qf::uikit
