#include "platform/ui/driver/ScreenDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"

namespace qf::uikit::driver {
namespace {

struct Node {
  std::shared_ptr<View> view;
  int depth = 0;
  bool shown = false;  // its own rectangle is on screen
  Rect onScreen;       // the part of it inside its window and every clipping ancestor
  bool solid = false;  // nothing drawn before it shows through it
  Rect cover;          // where it hides what was drawn before it, when solid
  std::vector<Rect> over;  // the covers of opaque views drawn over it, in its window's coordinates
};

// A picture with no transparent pixel stretched or cut to fill its view.
bool showsOpaquePicture(const View& v) {
  const auto* imageView = dynamic_cast<const ImageView*>(&v);
  if (!imageView) return false;
  const auto& image = imageView->highlighted && imageView->highlightedImage ? imageView->highlightedImage
                                                                           : imageView->image();
  if (!image || image->size().width <= 0 || image->size().height <= 0 || !image->drawsOpaque()) return false;
  return v.contentMode == ContentMode::ScaleToFill || v.contentMode == ContentMode::ScaleAspectFill;
}

// Whether the rectangles together cover all of `area`: what is left of it
// after each is cut away, in at most four bands per cut.
bool coveredTogether(const Rect& area, const std::vector<Rect>& covers) {
  constexpr double kSliver = 1e-6;  // what rounding leaves of a shared edge
  constexpr size_t kMostPieces = 4096;
  std::vector<Rect> left{area};
  for (const auto& c : covers) {
    std::vector<Rect> next;
    for (const auto& r : left) {
      const Rect cut = r.intersection(c);
      if (cut.isEmpty()) {
        next.push_back(r);
        continue;
      }
      const Rect bands[] = {{r.minX(), r.minY(), r.width(), cut.minY() - r.minY()},
                            {r.minX(), cut.maxY(), r.width(), r.maxY() - cut.maxY()},
                            {r.minX(), cut.minY(), cut.minX() - r.minX(), cut.height()},
                            {cut.maxX(), cut.minY(), r.maxX() - cut.maxX(), cut.height()}};
      for (const auto& b : bands) {
        if (b.width() > kSliver && b.height() > kSliver) next.push_back(b);
      }
    }
    if (next.empty()) return true;
    if (next.size() > kMostPieces) return false;  // too ragged to call covered
    left.swap(next);
  }
  return false;
}

// Appends the visible subtree of `v` (rect and clip in window coordinates).
// Returns whether anything of it was appended.
bool collect(const std::shared_ptr<View>& v, const Window* window, Rect clip, int depth, double outerAlpha,
             std::vector<Node>& out) {
  if (v->hidden || v->alpha <= 0) return false;
  Rect inWindow = v->convertRectTo(v->bounds(), window);
  inWindow.origin = v->convertPointTo({v->bounds().x(), v->bounds().y()}, window);
  Rect onScreen = inWindow.intersection(clip);
  double alpha = outerAlpha * v->alpha;
  bool solid = alpha >= 1 && ((v->backgroundColor && v->backgroundColor->alpha >= 1) || showsOpaquePicture(*v));
  Rect cover = onScreen;
  // A background drawn beyond the view's bounds (a bar's, up behind the
  // status bar) hides what is there too.
  if (auto drawn = v->opaqueBackgroundRect(); alpha >= 1 && drawn) {
    Rect r = v->convertRectTo(*drawn, window);
    r.origin = v->convertPointTo(drawn->origin, window);
    cover = r.intersection(clip);
    solid = solid || !cover.isEmpty();
  }
  size_t at = out.size();
  out.push_back({v, depth, !onScreen.isEmpty(), onScreen, solid && !onScreen.isEmpty(), cover, {}});
  Rect childClip = v->clipsToBounds() ? onScreen : clip;
  bool any = false;
  for (const auto& s : v->subviews()) any = collect(s, window, childClip, depth + 1, alpha, out) || any;
  if (!out[at].shown && !any) {
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
    return false;
  }
  return true;
}

// Marks as unseen every view of one window that the opaque views drawn
// after it (later siblings of it or of one of its ancestors, or anything
// inside one) together cover on screen.
void hideCoveredInWindow(std::vector<Node>& nodes) {
  std::vector<size_t> solids;
  for (size_t k = 0; k < nodes.size(); ++k) {
    if (nodes[k].solid) solids.push_back(k);
  }
  if (solids.empty()) return;
  // Where each view's subtree ends in drawing order.
  std::vector<size_t> end(nodes.size(), nodes.size());
  std::vector<size_t> open;
  for (size_t k = 0; k < nodes.size(); ++k) {
    while (!open.empty() && nodes[open.back()].depth >= nodes[k].depth) {
      end[open.back()] = k;
      open.pop_back();
    }
    open.push_back(k);
  }
  for (size_t k = 0; k < nodes.size(); ++k) {
    if (!nodes[k].shown) continue;
    const Rect& mine = nodes[k].onScreen;
    std::vector<Rect> over;
    for (size_t c : solids) {
      // Not itself, inside it, nor drawn before it.
      if (c >= end[k] && nodes[c].cover.intersects(mine)) over.push_back(nodes[c].cover);
    }
    if (!over.empty() && coveredTogether(mine, over)) nodes[k].shown = false;
    nodes[k].over.insert(nodes[k].over.end(), over.begin(), over.end());
  }
}

// Drops the views that are not seen and hold nothing that is.
void dropUnseen(std::vector<Node>& nodes) {
  std::vector<bool> keep(nodes.size(), false);
  for (size_t k = nodes.size(); k-- > 0;) {
    if (!nodes[k].shown) continue;
    keep[k] = true;
    int depth = nodes[k].depth;
    for (size_t a = k; a-- > 0 && depth > 0;) {
      if (nodes[a].depth < depth) {
        keep[a] = true;
        depth = nodes[a].depth;
      }
    }
  }
  std::vector<Node> kept;
  for (size_t k = 0; k < nodes.size(); ++k) {
    if (keep[k]) kept.push_back(std::move(nodes[k]));
  }
  nodes.swap(kept);
}

std::vector<Node> visibleNodes() {
  View::layoutPendingViews();
  auto windows = Application::shared().visibleWindows();
  std::vector<std::vector<Node>> trees(windows.size());
  // The opaque views of the windows above the one at hand, on screen.
  std::vector<Rect> above;
  for (size_t i = windows.size(); i-- > 0;) {
    const auto& w = windows[i];
    auto& nodes = trees[i];
    collect(w, w.get(), w->bounds(), 0, 1, nodes);
    const Point at = w->frame().origin;
    std::vector<Rect> mine;
    for (const auto& n : nodes) {
      if (n.solid) mine.push_back(n.cover.offsetBy(at.x, at.y));
    }
    // A view the opaque views of higher windows cover together is not seen,
    // nor one those of its own window drawn after it cover; their ancestors
    // stay while any of their subtree is.
    for (auto& n : nodes) {
      if (!n.shown || above.empty()) continue;
      const Rect onScreen = n.onScreen.offsetBy(at.x, at.y);
      std::vector<Rect> over;
      for (const auto& c : above) {
        if (c.intersects(onScreen)) over.push_back(c);
      }
      if (!over.empty() && coveredTogether(onScreen, over)) n.shown = false;
      for (const auto& c : over) n.over.push_back(c.offsetBy(-at.x, -at.y));
    }
    hideCoveredInWindow(nodes);
    dropUnseen(nodes);
    above.insert(above.end(), mine.begin(), mine.end());
  }
  std::vector<Node> out;
  for (auto& nodes : trees) {
    out.insert(out.end(), std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
  }
  return out;
}

// Whether a finger lands at a point of the view (in its coordinates): on
// its part on screen, where no opaque view drawn over it hides it.
PickerView::Reachable reachable(const Node& n) {
  return [view = n.view, onScreen = n.onScreen, over = n.over](Point p) {
    const auto window = view->window();
    const Point at = view->convertPointTo(p, window.get());
    if (!onScreen.contains(at)) return false;
    return std::none_of(over.begin(), over.end(), [&](const Rect& c) { return c.contains(at); });
  };
}

// What the view shows a person: a picker's rows only where a finger reaches them.
std::vector<std::string> textsOf(const Node& n) {
  if (auto picker = dynamic_cast<const PickerView*>(n.view.get())) return picker->visibleTexts(reachable(n));
  return n.view->visibleTexts();
}

std::string contentOf(const Node& n) {
  if (auto picker = dynamic_cast<const PickerView*>(n.view.get())) return picker->describeContent(reachable(n));
  return n.view->describeContent();
}

std::optional<Point> pointOfTextIn(const Node& n, const std::string& text) {
  if (auto picker = dynamic_cast<const PickerView*>(n.view.get())) return picker->pointOfText(text, reachable(n));
  return n.view->pointOfText(text);
}

std::string describe(const View& v) {
  std::string s = "<" + v.className() + ">";
  auto texts = v.visibleTexts();
  for (const auto& t : texts) {
    if (!t.empty()) return s + " " + dumpQuote(t);
  }
  if (!v.accessibilityIdentifier.empty()) s += " id=" + dumpQuote(v.accessibilityIdentifier);
  return s;
}

std::string number(double v) {
  if (std::abs(v - std::round(v)) < 1e-9) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return std::string(buf) == "-0" ? "0" : buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Why no finger can touch `target` at that point of it, whatever lies over
// it: the view itself or the way down to it from its window refuses touches.
std::optional<std::string> untouchable(const View& target, Point local, const std::string& what) {
  auto window = target.window();
  if (!window || !window->isVisible()) return what + " is not in a visible window";
  for (const View* v = &target; v; v = v->superview().get()) {
    if (v->hidden) return v == &target ? what + " is hidden" : what + " is inside a hidden " + describe(*v);
  }
  for (const View* v = &target; v; v = v->superview().get()) {
    if (v->alpha >= View::kMinimumTouchAlpha) continue;
    char faint[96];
    std::snprintf(faint, sizeof faint, "alpha %g, below %g, so touches pass through", v->alpha.get(),
                  View::kMinimumTouchAlpha);
    return v == &target ? what + " has " + faint : what + " is inside " + describe(*v) + " of " + faint;
  }
  if (auto control = dynamic_cast<const Control*>(&target); control && !control->enabled()) {
    return what + " is disabled";
  }
  if (target.frame().width() <= 0 || target.frame().height() <= 0) {
    return what + " has a zero-size frame (" + number(target.frame().width()) + " x " +
           number(target.frame().height()) + ")";
  }
  for (auto up = target.superview(); up; up = up->superview()) {
    Point p = target.convertPointTo(local, up.get());
    if (up->clipsToBounds() && !up->bounds().contains(p)) {
      return what + " lies outside the visible bounds of " + describe(*up) + " (scrolled or clipped away)";
    }
    if (!up->pointInside(p)) {
      return what + " lies outside the bounds of " + describe(*up) + ", where no touch reaches it";
    }
  }
  // A view that takes touches needs every view above it to pass them down;
  // one that takes none lets the touch go to whatever is under it.
  if (target.userInteractionEnabled) {
    for (auto up = target.superview(); up; up = up->superview()) {
      if (!up->userInteractionEnabled) {
        return what + " is inside " + describe(*up) + ", whose userInteractionEnabled is NO";
      }
    }
  }
  return std::nullopt;
}

std::string nothingTakes(const View& target, Point local, const std::string& what) {
  Point p = target.convertPointTo(local, nullptr);
  return "nothing at (" + number(p.x) + ", " + number(p.y) + ") takes the touch for " + what;
}

// The control a touch on `hit` goes to: the hit itself or the control it is part of.
const Control* controlOf(const std::shared_ptr<View>& hit) {
  for (auto v = hit; v; v = v->superview()) {
    if (auto control = dynamic_cast<const Control*>(v.get())) return control;
  }
  return nullptr;
}

// Where a finger lands for the target, or why it cannot.
struct Reach {
  DriverResult result;
  // The touch lands on a view that holds the target; it works only if
  // someone on the way up keeps it (a list selecting its row, a recogniser).
  bool needsAnswer = false;
};

// Whether a finger at that point of `target` lands on it: on the target or
// on something inside it that takes the touch. A text that takes no touch
// itself works a control over it only when that control holds it (a
// button's own title) or was laid over it by the same parent as its tap
// area; it works a view that holds it only if that view answers the touch.
// Otherwise the message names what takes the touch instead.
Reach reach(const std::shared_ptr<View>& target, std::optional<Point> at, const std::string& what) {
  Point local = at.value_or(Point{target->bounds().midX(), target->bounds().midY()});
  if (auto why = untouchable(*target, local, what)) return {DriverResult::failure(*why)};
  auto hit = TouchInjector::hitView(target, local);
  if (!hit) return {DriverResult::failure(nothingTakes(*target, local, what))};
  if (hit == target || hit->isDescendantOf(target.get())) return {DriverResult::success()};
  bool takesTouch = target->hitTest(local) != nullptr;
  if (!takesTouch) {
    if (auto control = controlOf(hit)) {
      auto parent = control->superview();
      bool holdsText = target->isDescendantOf(control);
      bool laidOver = parent && target->isDescendantOf(parent.get());
      if (holdsText || laidOver) return {DriverResult::success()};
    } else if (target->isDescendantOf(hit.get())) {
      return {DriverResult::success(), true};
    }
  } else if (target->isDescendantOf(hit.get())) {
    return {DriverResult::failure(nothingTakes(*target, local, what))};
  }
  return {DriverResult::failure(what + " is covered by " + describe(*hit))};
}

DriverResult tapReached(const std::shared_ptr<View>& target, std::optional<Point> at, const std::string& what) {
  auto r = reach(target, at, what);
  if (!r.result) return r.result;
  bool answered = TouchInjector::tap(target, at) && (!r.needsAnswer || TouchInjector::lastTouchAnswered());
  if (answered) return DriverResult::success();
  Point local = at.value_or(Point{target->bounds().midX(), target->bounds().midY()});
  return DriverResult::failure(nothingTakes(*target, local, what));
}

std::string listTexts(size_t limit = 40) {
  auto texts = ScreenDriver::visibleTexts();
  std::string s;
  for (size_t i = 0; i < texts.size() && i < limit; ++i) {
    s += i ? ", " : "";
    s += dumpQuote(texts[i]);
  }
  if (texts.size() > limit) s += ", ...";
  return s.empty() ? "(none)" : s;
}

std::vector<Node> filterNodes(const std::function<bool(const Node&)>& pred) {
  std::vector<Node> out;
  for (auto& n : visibleNodes()) {
    if (n.shown && pred(n)) out.push_back(std::move(n));
  }
  return out;
}

std::vector<std::shared_ptr<View>> filter(const std::function<bool(const View&)>& pred) {
  std::vector<std::shared_ptr<View>> out;
  for (auto& n : filterNodes([&](const Node& n) { return pred(*n.view); })) out.push_back(n.view);
  return out;
}

std::vector<Node> nodesShowing(const std::string& text) {
  return filterNodes([&](const Node& n) {
    auto texts = textsOf(n);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  });
}

std::shared_ptr<AlertController> alertOf(const View& v) {
  return std::dynamic_pointer_cast<AlertController>(v.owningViewController());
}

// A finger on an alert's button: the alert's view must take the touch there,
// as any tap's target must, before the button answers.
DriverResult answerAlert(const std::shared_ptr<AlertController>& alert, int index, const std::string& what) {
  if (auto r = reach(alert->view(), std::nullopt, what).result; !r) return r;
  const auto& title = alert->actions()[static_cast<size_t>(index)]->title;
  if (!alert->tapAction(static_cast<size_t>(index))) {
    return DriverResult::failure("the alert button " + dumpQuote(title) + " is disabled");
  }
  return DriverResult::success();
}

}  // namespace

std::vector<std::shared_ptr<View>> ScreenDriver::visibleViews() {
  return filter([](const View&) { return true; });
}

std::vector<std::shared_ptr<View>> ScreenDriver::findByText(const std::string& text) {
  std::vector<std::shared_ptr<View>> out;
  for (auto& n : nodesShowing(text)) out.push_back(n.view);
  return out;
}

std::vector<std::shared_ptr<View>> ScreenDriver::findByAccessibilityId(const std::string& identifier) {
  return filter([&](const View& v) { return v.accessibilityIdentifier == identifier; });
}

std::vector<std::shared_ptr<View>> ScreenDriver::findByClassName(const std::string& className) {
  return filter([&](const View& v) { return v.className() == className; });
}

std::vector<std::shared_ptr<View>> ScreenDriver::findByTag(int64_t tag) {
  return filter([&](const View& v) { return v.tag == tag; });
}

std::vector<std::string> ScreenDriver::visibleTexts() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (auto& n : visibleNodes()) {
    if (!n.shown) continue;
    for (auto& t : textsOf(n)) {
      if (!t.empty() && seen.insert(t).second) out.push_back(t);
    }
  }
  return out;
}

DriverResult ScreenDriver::tapView(const std::shared_ptr<View>& view) {
  if (!view) return DriverResult::failure("no view to tap");
  View::layoutPendingViews();
  return tapReached(view, std::nullopt, describe(*view));
}

DriverResult ScreenDriver::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
  if (!view) return DriverResult::failure("no view to drag");
  View::layoutPendingViews();
  std::string what = describe(*view);
  if (auto r = reach(view, from, what).result; !r) return r;
  if (!TouchInjector::drag(view, from, to, steps)) return DriverResult::failure(nothingTakes(*view, from, what));
  return DriverResult::success();
}

DriverResult ScreenDriver::turnWheel(const std::shared_ptr<PickerView>& picker, int component, int rows) {
  if (!picker) return DriverResult::failure("no picker to turn");
  View::layoutPendingViews();
  if (component < 0 || component >= picker->numberOfComponents()) {
    return DriverResult::failure(describe(*picker) + " has no wheel " + std::to_string(component));
  }
  const Rect column = picker->frameOfComponent(component);
  const double band = picker->bounds().midY();
  return drag(picker, {column.midX(), band}, {column.midX(), band - rows * picker->rowHeight(component)});
}

DriverResult ScreenDriver::pinch(const std::shared_ptr<View>& view, double scale,
                                 std::optional<std::pair<Point, Point>> fingers, int steps) {
  if (!view) return DriverResult::failure("no view to pinch");
  if (!(scale > 0)) return DriverResult::failure("a pinch needs a scale above 0");
  View::layoutPendingViews();
  std::string what = describe(*view);
  Point centre{view->bounds().midX(), view->bounds().midY()};
  auto [a, b] = fingers.value_or(std::pair<Point, Point>{{centre.x - 50, centre.y}, {centre.x + 50, centre.y}});
  for (Point p : {a, b}) {
    if (auto why = untouchable(*view, p, what)) return DriverResult::failure(*why);
  }
  auto hitA = TouchInjector::hitView(view, a);
  if (!hitA) return DriverResult::failure(nothingTakes(*view, a, what));
  auto hitB = TouchInjector::hitView(view, b);
  if (!hitB) return DriverResult::failure(nothingTakes(*view, b, what));
  auto window = view->window();
  double now = qf::platform::RunLoop::main().now();
  auto touchAt = [&](Point local, const std::shared_ptr<View>& hit, Touch::Phase phase, double time) {
    Touch t;
    t.phase = phase;
    t.location = view->convertPointTo(local, window.get());
    t.previousLocation = t.location;
    t.view = hit;
    t.window = window;
    t.timestamp = time;
    return t;
  };
  Touch first = touchAt(a, hitA, Touch::Phase::Began, now);
  Touch second = touchAt(b, hitB, Touch::Phase::Began, now);
  std::vector<std::shared_ptr<PinchGestureRecognizer>> pinches;
  for (auto v = hitA; v; v = v->superview()) {
    if (hitB != v && !hitB->isDescendantOf(v.get())) continue;
    for (auto& r : v->gestureRecognizers()) {
      auto p = std::dynamic_pointer_cast<PinchGestureRecognizer>(r);
      if (!p || !p->enabled) continue;
      if (auto d = p->delegate();
          d && (!d->gestureRecognizerShouldReceiveTouch(*p, first) || !d->gestureRecognizerShouldReceiveTouch(*p, second)))
        continue;
      pinches.push_back(p);
    }
  }
  if (pinches.empty()) {
    Point p = view->convertPointTo(a, nullptr);
    return DriverResult::failure("no pinch recogniser at (" + number(p.x) + ", " + number(p.y) + ") takes the pinch for " +
                                 what);
  }
  for (auto& p : pinches) p->pinchBegan(first, second);
  Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    double f = 1 + (scale - 1) * i / steps;
    Point ai{mid.x + (a.x - mid.x) * f, mid.y + (a.y - mid.y) * f};
    Point bi{mid.x + (b.x - mid.x) * f, mid.y + (b.y - mid.y) * f};
    auto phase = i == steps ? Touch::Phase::Ended : Touch::Phase::Moved;
    Touch mA = touchAt(ai, hitA, Touch::Phase::Moved, now + 0.016 * i);
    Touch mB = touchAt(bi, hitB, Touch::Phase::Moved, now + 0.016 * i);
    for (auto& p : pinches) p->pinchMoved(mA, mB);
    if (phase == Touch::Phase::Ended) {
      mA.phase = mB.phase = Touch::Phase::Ended;
      for (auto& p : pinches) p->pinchEnded(mA, mB);
    }
  }
  return DriverResult::success();
}

DriverResult ScreenDriver::tap(const std::string& text) {
  auto found = nodesShowing(text);
  if (found.empty()) {
    return DriverResult::failure("nothing on screen shows " + dumpQuote(text) + "; visible texts: " + listTexts());
  }
  auto target = found.back().view;
  std::string what = "<" + target->className() + "> " + dumpQuote(text);
  if (auto alert = alertOf(*target)) {
    int index = alert->indexOfAction(text);
    if (index < 0) return DriverResult::failure(dumpQuote(text) + " is the alert's text, not one of its buttons");
    return answerAlert(alert, index, what);
  }
  // A segment or a link inside a text is worked where it is shown.
  return tapReached(target, pointOfTextIn(found.back(), text), what);
}

DriverResult ScreenDriver::backspace() {
  // An empty text goes through every check of typing and types nothing.
  if (auto refused = type(""); !refused) return refused;
  auto responder = Responder::currentFirstResponder();
  if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
    field->deleteBackward();
  } else if (auto textView = std::dynamic_pointer_cast<TextView>(responder)) {
    textView->deleteBackward();
  }
  return DriverResult::success();
}

DriverResult ScreenDriver::type(const std::string& text) {
  auto responder = Responder::currentFirstResponder();
  auto field = std::dynamic_pointer_cast<TextField>(responder);
  auto textView = std::dynamic_pointer_cast<TextView>(responder);
  auto view = std::dynamic_pointer_cast<View>(responder);
  bool onScreen = false;
  if (view) {
    for (auto& v : visibleViews()) onScreen = onScreen || v == view;
  }
  // Focus stays where it was when the input is switched off under it; a
  // person's typing goes nowhere then.
  if (view && onScreen && field && !field->enabled()) {
    return DriverResult::failure(describe(*view) + " is disabled: it takes no typing");
  }
  if (view && onScreen && textView && !textView->editable) {
    return DriverResult::failure(describe(*view) + " is not editable: it takes no typing");
  }
  if (view && onScreen && (field ? field->inputView : textView ? textView->inputView : nullptr)) {
    auto keypad = field ? field->inputView : textView->inputView;
    return DriverResult::failure(describe(*view) + " has its own keypad <" + keypad->className() +
                                 "> instead of the keyboard: tap its keys");
  }
  if ((!field && !textView) || !onScreen) {
    std::string inputs;
    for (auto& v : visibleViews()) {
      if (dynamic_cast<TextField*>(v.get()) || dynamic_cast<TextView*>(v.get())) {
        auto t = v->visibleTexts();
        inputs += inputs.empty() ? "" : ", ";
        inputs += "<" + v->className() + "> " + dumpQuote(t.empty() ? "" : t.front());
      }
    }
    return DriverResult::failure("no text input on screen has the keyboard; inputs on screen: " +
                                 (inputs.empty() ? std::string("(none)") : inputs));
  }
  for (const auto& ch : utf16::characters(text)) {
    if (field && ch == "\n") {
      field->pressReturn();
    } else if (field) {
      field->insertText(ch);
    } else {
      textView->insertText(ch);
    }
  }
  return DriverResult::success();
}

std::shared_ptr<AlertController> ScreenDriver::frontAlert() {
  auto views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if (auto a = alertOf(**it)) return a;
  }
  return nullptr;
}

DriverResult ScreenDriver::tapAlertButton(const std::string& title) {
  auto alert = frontAlert();
  if (!alert) {
    // The older alert and action sheet show their buttons as buttons.
    auto views = visibleViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
      auto button = std::dynamic_pointer_cast<Button>(*it);
      if (!button || button->currentTitle() != title) continue;
      for (auto up = button->superview(); up; up = up->superview()) {
        if (up->className() == "AlertView" || up->className() == "ActionSheet") return tapView(button);
      }
    }
    return DriverResult::failure("no alert on screen to tap " + dumpQuote(title) + "; visible texts: " + listTexts());
  }
  int index = alert->indexOfAction(title);
  if (index < 0) {
    std::string names;
    for (auto& a : alert->actions()) {
      names += names.empty() ? "" : ", ";
      names += dumpQuote(a->title);
    }
    return DriverResult::failure("the alert " + dumpQuote(alert->title()) + " has no button " + dumpQuote(title) +
                                 "; its buttons: " + (names.empty() ? std::string("(none)") : names));
  }
  return answerAlert(alert, index, "the alert button " + dumpQuote(title));
}

DriverResult ScreenDriver::back() {
  auto views = visibleViews();
  std::set<const NavigationController*> tried;
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto nav = std::dynamic_pointer_cast<NavigationController>((*it)->owningViewController());
    if (!nav || !tried.insert(nav.get()).second) continue;
    auto stack = nav->viewControllers();
    if (stack.size() < 2) continue;
    auto shown = [&](const std::shared_ptr<View>& v) { return std::find(views.begin(), views.end(), v) != views.end(); };
    auto& item = stack.back()->navigationItem();
    for (auto& bi : item.leftBarButtonItems) {
      auto c = std::dynamic_pointer_cast<Control>(bi->customView());
      if (c && shown(c) && c->enabled()) return tapReached(c, std::nullopt, describe(*c));
    }
    for (auto& v : views) {
      if (v->accessibilityIdentifier == "navigation-back" && v->isDescendantOf(nav->navigationBar().get())) {
        return tapReached(v, std::nullopt, describe(*v));
      }
    }
    // The edge swipe, where the page allows it.
    const auto& gesture = nav->interactivePopGestureRecognizer();
    if (gesture && gesture->enabled) {
      nav->pop(true);
      return DriverResult::success();
    }
    return DriverResult::failure("the page " + dumpQuote(stack.back()->title()) +
                                 " offers no way back: no back control on screen and no back swipe");
  }
  return DriverResult::failure("nothing to go back from: no navigation stack deeper than its first page is on screen");
}

std::string ScreenDriver::dump() {
  std::string out;
  for (auto& n : visibleNodes()) {
    const View& v = *n.view;
    std::string line(static_cast<size_t>(n.depth) * 2, ' ');
    line += "<" + v.className() + ">";
    if (v.tag != 0) line += " #" + std::to_string(v.tag);
    Rect f = v.frame();
    line += " (" + number(f.x()) + "," + number(f.y()) + "," + number(f.width()) + "," + number(f.height()) + ")";
    if (!v.accessibilityIdentifier.empty()) line += " id=" + dumpQuote(v.accessibilityIdentifier);
    std::string content = contentOf(n);
    if (!content.empty()) line += " " + content;
    // A scrolled or lifted page shows where its content stands.
    if (const auto* scroll = dynamic_cast<const ScrollView*>(&v)) {
      const std::string x = number(scroll->contentOffset().x), y = number(scroll->contentOffset().y);
      if (x != "0" || y != "0") line += " offset=" + x + "," + y;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace qf::uikit::driver
