#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace qf::uikit {

class ViewController;

// A window: the root of a view tree with a level. Windows start hidden and
// are on the application's list from the start (held weakly); show() (or
// makeKeyAndVisible()) puts one in front of its level and makes its root
// page appear; hide() makes it disappear. Touches enter here.
class Window : public View {
 public:
  static constexpr double kLevelNormal = 0;
  static constexpr double kLevelStatusBar = 1000;
  static constexpr double kLevelAlert = 2000;

  explicit Window(Rect frame);
  Window();
  ~Window() override;
  std::string className() const override { return "Window"; }

  double windowLevel = kLevelNormal;
  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // The old root's view leaves the window, the new one's fills it.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  void show();
  void hide();
  bool isVisible() const { return !hidden; }
  void makeKey();
  void makeKeyAndVisible();
  bool isKeyWindow() const;

  // One touch at a time, location in window coordinates. Began picks the
  // view by hit testing; false when no view takes the touch (or, for the
  // other phases, when no touch is under way).
  bool sendTouch(Touch::Phase phase, Point location);
  bool hasActiveTouch() const { return active_.has_value(); }
  // Whether anyone answered the last finished touch: a recogniser took it
  // as its gesture, or a responder on the way up from the touched view kept
  // a phase of it instead of passing it on to the end of the chain.
  bool lastTouchAnswered() const { return lastTouchAnswered_; }

  void layoutSubviews() override;
  std::string describeContent() const override;

 private:
  struct ActiveTouch {
    Touch touch;
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<class GestureRecognizer>> recognizers;
    bool viewCancelled = false;
    // The scroll views around the touched view, nearest first (the touched
    // view itself when it is one); the nearest that moves along a drag's
    // axis takes the touch over.
    std::vector<std::shared_ptr<class ScrollView>> scrollers;
    Point start;
    bool answered = false;
  };
  bool anyRecognized() const;
  bool takeOverByScroller(const Touch& touch);
  std::shared_ptr<ViewController> root_;
  std::optional<ActiveTouch> active_;
  bool lastTouchAnswered_ = false;
};

}  // namespace qf::uikit
