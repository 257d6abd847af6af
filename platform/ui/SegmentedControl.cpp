/*
 * Keeps a row of equal-width titles and turns a finished touch into a selected index. Taps and
 * callers both go through setSelectedSegmentIndex, which settles out-of-range values to no
 * selection and tells the index observers; a tap then also sends ValueChanged. Segment positions
 * are worked out from the bounds when needed, so a resize needs no bookkeeping here.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/DumpText.h"

namespace qf::uikit {

SegmentedControl::SegmentedControl(std::vector<std::string> items, Rect frame)
    : Control(frame), titles_(std::move(items)) {}

void SegmentedControl::insertSegment(const std::string& title, size_t index) {
  index = std::min(index, titles_.size());
  titles_.insert(titles_.begin() + static_cast<std::ptrdiff_t>(index), title);
  // An insertion at or before the selected segment moves the index up, so the same title stays
  // selected; kNoSegment (-1) fails the test.
  if (selected_ >= static_cast<int>(index)) ++selected_;
}

void SegmentedControl::removeAllSegments() {
  titles_.clear();
  setSelectedSegmentIndex(kNoSegment);
}

void SegmentedControl::setTitle(const std::string& title, size_t index) {
  assertMainThread("SegmentedControl::setTitle");
  if (index < titles_.size()) titles_[index] = title;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  assertMainThread("SegmentedControl::setSelectedSegmentIndex");
  if (index < 0 || index >= static_cast<int>(titles_.size())) index = kNoSegment;
  if (index == selected_) return;
  selected_ = index;
  // Holds the control alive while observers run, since one of them may drop the last other
  // reference.
  auto keep = shared_from_this();
  observers_.send(*this);
}

std::optional<Point> SegmentedControl::pointOfSegment(const std::string& title) const {
  if (titles_.empty()) return std::nullopt;
  double w = bounds().width() / static_cast<double>(titles_.size());
  for (size_t i = 0; i < titles_.size(); ++i) {
    if (titles_[i] == title) return Point{w * (static_cast<double>(i) + 0.5), bounds().height() / 2};
  }
  return std::nullopt;
}

void SegmentedControl::touchesEnded(const std::vector<Touch>& touches) {
  if (!touches.empty() && enabled() && !titles_.empty() && touchInside(touches.front())) {
    Point p = touches.front().locationIn(this);
    double w = bounds().width() / static_cast<double>(titles_.size());
    // With 300 points and three titles, w is 100 and x = 300 gives 3, which the clamp below turns
    // into 2.
    int index = w > 0 ? static_cast<int>(p.x / w) : 0;
    index = std::clamp(index, 0, static_cast<int>(titles_.size()) - 1);
    if (index != selected_) {
      setSelectedSegmentIndex(index);
      sendActions(ValueChanged);
    }
  }
  Control::touchesEnded(touches);
}

std::string SegmentedControl::describeContent() const {
  std::string s = "segments=[";
  for (size_t i = 0; i < titles_.size(); ++i) {
    s += i ? "," : "";
    s += dumpQuote(titles_[i]);
  }
  s += "] selected=" + std::to_string(selected_);
  if (!enabled()) s += " disabled";
  return s;
}

}  // namespace qf::uikit
