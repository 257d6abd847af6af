#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace qf::session {

// How the grid looks in one state (0 normal, 1 selected, 2 error).
struct GestureLockStyle {
  uikit::Color ring;
  uikit::Color fill;
  uikit::Color dot;
  double dotRadius = 10;
  double lineWidth = 1;
  uikit::Color line;
};

class GestureLockViewDelegate {
 public:
  virtual ~GestureLockViewDelegate() = default;
  virtual GestureLockStyle gestureLockStyle(int state) = 0;
  // A point (1 to 9) the finger reached for the first time in this stroke.
  virtual void gestureLockDidReachPoint(int point) = 0;
  // The finished stroke as its point numbers in order ("1478").
  virtual void gestureLockDidFinishPath(const std::string& path) = 0;
  // After the finished path, when the finger has lifted.
  virtual void gestureLockDidEndTouch() = 0;
};

// The 3 x 3 grid on which a gesture is drawn. Points are numbered 1 to 9
// row by row; in a grid of side s, point n sits at
//   x = s/6 + ((n - 1) mod 3) * s/3,  y = s/6 + ((n - 1) div 3) * s/3,
// and a touch takes it when it comes within s/9 of that centre (its ring).
// A stroke that takes no point, or whose touch is cancelled, reports
// nothing. The error state lasts 1 s, during which no drawing is taken;
// then the grid is back to normal by itself.
class GestureLockView : public uikit::View {
 public:
  enum State { kNormal = 0, kSelected = 1, kError = 2 };
  static constexpr double kErrorSeconds = 1;

  static std::shared_ptr<GestureLockView> initWithFrame(uikit::Rect frame);
  using uikit::View::View;
  std::string className() const override { return "GestureLockView"; }

  void setDelegate(std::weak_ptr<GestureLockViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The centre and ring radius of point n (1 to 9), in the grid's coordinates.
  uikit::Point centerOfPoint(int n) const;
  double ringRadius() const;

  State state() const { return state_; }
  const std::vector<int>& selectedPoints() const { return selected_; }
  // Shows the error state; back to normal after 1 s.
  void showError();
  // Back to normal now: no point selected, no line.
  void resetNormal();
  // No drawing is taken from now on (the page is about to log out).
  void setLocked(bool locked) { locked_ = locked; }
  bool locked() const { return locked_; }

  // The first drawing of a new gesture, waiting for its confirmation.
  std::optional<std::string> firstPattern;
  // A password the grid could keep on its own; the app never uses it.
  void clearOwnPassword() { ownPassword_.reset(); }

  void touchesBegan(const std::vector<uikit::Touch>& touches) override;
  void touchesMoved(const std::vector<uikit::Touch>& touches) override;
  void touchesEnded(const std::vector<uikit::Touch>& touches) override;
  void touchesCancelled(const std::vector<uikit::Touch>& touches) override;
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;

 private:
  void track(uikit::Point p);
  GestureLockStyle styleFor(int state) const;

  std::weak_ptr<GestureLockViewDelegate> delegate_;
  std::vector<int> selected_;
  std::optional<uikit::Point> finger_;
  State state_ = kNormal;
  bool tracking_ = false;
  bool locked_ = false;
  uint64_t errorRound_ = 0;
  std::optional<std::string> ownPassword_;
};

}  // namespace qf::session
