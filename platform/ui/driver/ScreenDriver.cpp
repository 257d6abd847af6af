#include "platform/ui/driver/ScreenDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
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
};

// Appends the visible subtree of `v` (rect and clip in window coordinates).
// Returns whether anything of it was appended.
bool collect(const std::shared_ptr<View>& v, const Window* window, Rect clip, int depth, std::vector<Node>& out) {
  if (v->hidden || v->alpha <= 0) return false;
  Rect inWindow = v->convertRectTo(v->bounds(), window);
  inWindow.origin = v->convertPointTo({v->bounds().x(), v->bounds().y()}, window);
  Rect onScreen = inWindow.intersection(clip);
  size_t at = out.size();
  out.push_back({v, depth, !onScreen.isEmpty()});
  Rect childClip = v->clipsToBounds() ? onScreen : clip;
  bool any = false;
  for (const auto& s : v->subviews()) any = collect(s, window, childClip, depth + 1, out) || any;
  if (!out[at].shown && !any) {
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
    return false;
  }
  return true;
}

std::vector<Node> visibleNodes() {
  std::vector<Node> out;
  for (const auto& w : Application::shared().windows()) {
    w->layoutIfNeeded();
    collect(w, w.get(), w->bounds(), 0, out);
  }
  return out;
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

std::vector<std::shared_ptr<View>> filter(const std::function<bool(const View&)>& pred) {
  std::vector<std::shared_ptr<View>> out;
  for (auto& n : visibleNodes()) {
    if (n.shown && pred(*n.view)) out.push_back(n.view);
  }
  return out;
}

std::shared_ptr<AlertController> alertOf(const View& v) {
  return std::dynamic_pointer_cast<AlertController>(v.owningViewController());
}

}  // namespace

std::vector<std::shared_ptr<View>> ScreenDriver::visibleViews() {
  return filter([](const View&) { return true; });
}

std::vector<std::shared_ptr<View>> ScreenDriver::findByText(const std::string& text) {
  return filter([&](const View& v) {
    auto texts = v.visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  });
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
    for (auto& t : n.view->visibleTexts()) {
      if (!t.empty() && seen.insert(t).second) out.push_back(t);
    }
  }
  return out;
}

DriverResult ScreenDriver::tapView(const std::shared_ptr<View>& view) {
  if (!view) return DriverResult::failure("no view to tap");
  if (!TouchInjector::tap(view)) {
    return DriverResult::failure("<" + view->className() + "> is not in a visible window or takes no touch");
  }
  return DriverResult::success();
}

DriverResult ScreenDriver::tap(const std::string& text) {
  auto found = findByText(text);
  if (found.empty()) {
    return DriverResult::failure("nothing on screen shows " + dumpQuote(text) + "; visible texts: " + listTexts());
  }
  auto target = found.back();
  if (auto alert = alertOf(*target)) {
    int index = alert->indexOfAction(text);
    if (index < 0) return DriverResult::failure(dumpQuote(text) + " is the alert's text, not one of its buttons");
    if (!alert->tapAction(static_cast<size_t>(index))) {
      return DriverResult::failure("the alert button " + dumpQuote(text) + " is disabled");
    }
    return DriverResult::success();
  }
  if (auto seg = std::dynamic_pointer_cast<SegmentedControl>(target)) {
    if (auto p = seg->pointOfSegment(text)) {
      if (TouchInjector::tap(seg, *p)) return DriverResult::success();
    }
  }
  if (auto control = std::dynamic_pointer_cast<Control>(target); control && !control->enabled()) {
    return DriverResult::failure("<" + target->className() + "> " + dumpQuote(text) + " is disabled");
  }
  if (!TouchInjector::tap(target)) {
    return DriverResult::failure("<" + target->className() + "> " + dumpQuote(text) + " takes no touch");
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
  if (!alert->tapAction(static_cast<size_t>(index))) {
    return DriverResult::failure("the alert button " + dumpQuote(title) + " is disabled");
  }
  return DriverResult::success();
}

DriverResult ScreenDriver::back() {
  auto views = visibleViews();
  std::set<const NavigationController*> tried;
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto nav = std::dynamic_pointer_cast<NavigationController>((*it)->owningViewController());
    if (!nav || !tried.insert(nav.get()).second) continue;
    auto stack = nav->viewControllers();
    if (stack.size() < 2) continue;
    auto& item = stack.back()->navigationItem();
    for (auto& bi : item.leftBarButtonItems) {
      if (auto c = std::dynamic_pointer_cast<Control>(bi->customView())) {
        if (c->window() && TouchInjector::tap(c)) return DriverResult::success();
      }
    }
    if (!nav->isNavigationBarHidden()) {
      for (auto& v : views) {
        if (v->accessibilityIdentifier == "navigation-back" && v->isDescendantOf(nav->navigationBar().get())) {
          if (TouchInjector::tap(v)) return DriverResult::success();
        }
      }
    }
    nav->pop(true);
    return DriverResult::success();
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
    std::string content = v.describeContent();
    if (!content.empty()) line += " " + content;
    out += line + "\n";
  }
  return out;
}

}  // namespace qf::uikit::driver
