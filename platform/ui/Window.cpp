/*
 * Routes touches into a view tree and ties the window's visibility to its root controller's
 * appearance callbacks. A Began phase hit-tests the point, gathers the recognisers and scroll
 * views on the way up, and stores them in active_, which later phases work from until Ended or
 * Cancelled clears it. Recognisers hear a phase before the touched view, and one that succeeds can
 * cancel the view's touch, as can a scroll view taking over a drag. Handlers may end the touch
 * from inside a callback, so sendTouch works on copies and often checks active_ again.
 */
#include "platform/ui/Window.h"

#include <cmath>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {

Window::Window(Rect frame) : View(frame) {
  hidden = true;
  Application::shared().addWindow(this);
}
Window::Window() : Window(Screen::bounds()) {}
Window::~Window() { Application::shared().removeWindow(this); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  assertMainThread("Window::setRootViewController");
  if (controller == root_) return;
  auto old = root_;
  // Read once, so the begin and end calls below stay paired even if a callback shows or hides the
  // window.
  bool visible = isVisible();
  if (old && visible) old->beginAppearanceTransition(false, false);
  // Asking isViewLoaded() first avoids loading a view just to remove it, and the superview check
  // leaves alone a view that has since moved to another parent.
  if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
  root_ = std::move(controller);
  if (root_) {
    auto& v = root_->view();
    v->setFrame(bounds());
    // Index 0 keeps the page behind subviews added straight to the window.
    insertSubview(v, 0);
    if (visible) root_->beginAppearanceTransition(true, false);
  }
  if (old && visible) old->endAppearanceTransition(false);
  if (root_ && visible) root_->endAppearanceTransition(true);
}

void Window::show() {
  assertMainThread("Window::show");
  // A window already visible returns here, so calling show() again does not reorder it.
  if (!hidden) return;
  Application::shared().addWindow(this);
  hidden = false;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition(true);
  }
}

void Window::hide() {
  assertMainThread("Window::hide");
  if (hidden) return;
  hidden = true;
  if (root_) {
    root_->beginAppearanceTransition(false, false);
    root_->endAppearanceTransition(false);
  }
  if (isKeyWindow()) Application::shared().windowResignedKey(this);
}

void Window::makeKey() { Application::shared().setKeyWindow(std::static_pointer_cast<Window>(sharedView())); }

void Window::makeKeyAndVisible() {
  show();
  makeKey();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::layoutSubviews() {
  if (root_ && root_->isViewLoaded() && root_->view()->superview().get() == this) root_->view()->setFrame(bounds());
  View::layoutSubviews();
}

std::string Window::describeContent() const {
  char buf[64];
  // A key window at level 2000 gives "level=2000 key".
  std::snprintf(buf, sizeof buf, "level=%g", windowLevel);
  std::string s = buf;
  if (isKeyWindow()) s += " key";
  return s;
}

namespace {

// Whether the responders that heard one phase of a touch kept it rather
// than pass it on to the end of the chain, or acted on it on the way.
template <class Phase>
bool keptByResponders(Phase&& phase) {
  // Compares counters around the call: if the unanswered count stays at 5 the phase was kept; if
  // it goes to 6 the phase counts as kept only when the acted count changed too.
  uint64_t before = Responder::unansweredTouchPhases();
  uint64_t acted = Responder::actedOnTouchPhases();
  phase();
  return Responder::unansweredTouchPhases() == before || Responder::actedOnTouchPhases() != acted;
}

// Counts recognisers that leave the view's touches alone too, unlike anyRecognized(), which looks
// for those that cancel them.
bool anyTookTheGesture(const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers) {
  for (auto& r : recognizers) {
    if (r->isRecognized()) return true;
  }
  return false;
}

}  // namespace

// Needs a touch under way, since it reads active_ unchecked.
bool Window::anyRecognized() const {
  for (auto& r : active_->recognizers) {
    if (r->cancelsTouchesInView && r->isRecognized()) return true;
  }
  return false;
}

// A drag that starts inside a scroll view's content scrolls the nearest
// scroll view that moves along the drag's axis: past the slop the content
// view's touch is cancelled and the scroll view goes on with it, unless that
// scroll view leaves content touches alone or a recogniser took the touch.
bool Window::takeOverByScroller(const Touch& touch) {
  auto& at = *active_;
  if (at.viewCancelled || at.scrollers.empty()) return false;
  if (anyTookTheGesture(at.recognizers)) return false;
  // Measured from where the finger landed, not from the last move, so a slow drag still adds up
  // past the slop.
  double dx = std::fabs(touch.location.x - at.start.x), dy = std::fabs(touch.location.y - at.start.y);
  std::shared_ptr<ScrollView> scroller;
  for (auto& candidate : at.scrollers) {
    if (!candidate->scrollEnabled) continue;
    // A vertical drag in a sideways strip inside a vertical list skips the strip and picks the
    // list; when a diagonal drag suits both, the nearer one wins.
    if ((candidate->movesHorizontally() && dx > ScrollView::kDragSlop) ||
        (candidate->movesVertically() && dy > ScrollView::kDragSlop)) {
      scroller = candidate;
      break;
    }
  }
  // A touched scroll view already hears its own moves. If the chosen one may not cancel content
  // touches, no outer one is tried.
  if (!scroller || scroller == at.view || !scroller->canCancelContentTouches) return false;
  auto view = at.view;
  at.viewCancelled = true;
  at.view = scroller;
  // With the list empty, a touch is handed over at most once.
  at.scrollers.clear();
  // The scroll view missed the real start, so it gets a Began at the original point, followed by
  // the current move.
  Touch began = touch;
  began.phase = Touch::Phase::Began;
  began.location = began.previousLocation = at.start;
  began.view = scroller;
  Touch moved = touch;
  moved.view = scroller;
  scroller->takeOverTouch(began, moved, [&] { view->touchesCancelled({touch}); });
  // From here the scroll view hears the rest of the touch as its own.
  if (active_) active_->viewCancelled = false;
  return true;
}

bool Window::sendTouch(Touch::Phase phase, Point location) {
  assertMainThread("Window::sendTouch");
  auto self = std::static_pointer_cast<Window>(sharedView());
  double now = qf::platform::RunLoop::main().now();
  if (phase == Touch::Phase::Began) {
    // Cancels the unfinished touch first; that call writes lastTouchAnswered_, so the flag is
    // cleared only afterwards.
    if (active_) sendTouch(Touch::Phase::Cancelled, active_->touch.location);
    lastTouchAnswered_ = false;
    auto hit = hitTest(location);
    if (!hit) return false;
    ActiveTouch at;
    at.view = hit;
    at.touch.phase = phase;
    at.touch.location = at.touch.previousLocation = location;
    at.touch.view = hit;
    at.touch.window = self;
    at.touch.timestamp = now;
    // A control takes its own taps before any tap recogniser above it.
    const View* control = nullptr;
    for (auto v = hit; v; v = v->superview()) {
      if (dynamic_cast<const Control*>(v.get())) {
        control = v.get();
        break;
      }
    }
    for (auto v = hit; v; v = v->superview()) {
      for (auto& r : v->gestureRecognizers()) {
        if (!r->enabled) continue;
        // For a button inside a row with a tap recogniser, the row's recogniser is left out while
        // the button's own stay. Other kinds of recogniser above the control still take part.
        if (control && v.get() != control && control->isDescendantOf(v.get()) &&
            dynamic_cast<TapGestureRecognizer*>(r.get())) {
          continue;
        }
        // Asked only at Began, so a refusal holds for the whole touch.
        if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, at.touch)) continue;
        at.recognizers.push_back(r);
      }
    }
    for (auto v = hit; v && v.get() != this; v = v->superview()) {
      // A wheel turns by the drag itself: nothing holding it scrolls instead.
      if (dynamic_cast<const PickerView*>(v.get())) break;
      if (auto scroller = std::dynamic_pointer_cast<ScrollView>(v)) at.scrollers.push_back(scroller);
    }
    at.start = location;
    // Stored before any callback runs, so handlers already see the touch as active.
    active_ = std::move(at);
    auto touch = active_->touch;
    auto recognizers = active_->recognizers;
    for (auto& r : recognizers) r->touchBegan(touch);
    bool kept = keptByResponders([&] { hit->touchesBegan({touch}); });
    if (active_) active_->answered = active_->answered || kept;
    return true;
  }
  if (!active_) return false;
  auto& at = *active_;
  at.touch.previousLocation = at.touch.location;
  at.touch.location = location;
  at.touch.phase = phase;
  at.touch.timestamp = now;
  // Copies outlive active_, which a callback may clear.
  auto touch = at.touch;
  auto view = at.view;
  auto recognizers = at.recognizers;
  switch (phase) {
    case Touch::Phase::Moved:
      for (auto& r : recognizers) r->touchMoved(touch);
      if (!active_) return true;
      if (takeOverByScroller(touch)) {
        if (active_) active_->answered = true;
        return true;
      }
      if (anyTookTheGesture(recognizers)) active_->answered = true;
      // The view is cancelled once; after that, moves reach only the recognisers.
      if (!active_->viewCancelled && anyRecognized()) {
        active_->viewCancelled = true;
        view->touchesCancelled({touch});
      } else if (!active_->viewCancelled) {
        bool kept = keptByResponders([&] { view->touchesMoved({touch}); });
        if (active_) active_->answered = active_->answered || kept;
      }
      return true;
    case Touch::Phase::Ended: {
      for (auto& r : recognizers) r->touchEnded(touch);
      bool cancelled = active_->viewCancelled;
      bool recognized = anyRecognized();
      // Gathered before the recognisers are reset and active_ is cleared.
      bool answered = active_->answered || anyTookTheGesture(recognizers);
      // Cleared before the view hears the end, so a handler there can start a new touch without
      // cancelling this one.
      active_.reset();
      if (!cancelled) {
        if (recognized) {
          view->touchesCancelled({touch});
        } else {
          // The call stands left of the "or" so that touchesEnded runs even when the touch is
          // already answered.
          answered = keptByResponders([&] { view->touchesEnded({touch}); }) || answered;
        }
      }
      for (auto& r : recognizers) r->reset();
      lastTouchAnswered_ = answered;
      return true;
    }
    case Touch::Phase::Cancelled: {
      for (auto& r : recognizers) r->touchCancelled(touch);
      bool cancelled = active_->viewCancelled;
      // Keeps what was answered before the cancel; how responders take the cancel itself does not
      // count.
      lastTouchAnswered_ = active_->answered;
      active_.reset();
      if (!cancelled) view->touchesCancelled({touch});
      for (auto& r : recognizers) r->reset();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qf::uikit
