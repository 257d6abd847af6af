#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace qf::uikit {

// Equal-width segments. A tap on another segment selects it and sends
// ValueChanged; every change of the selected index, by tap or by code, is
// told to the index observers (held weakly).
class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;
  explicit SegmentedControl(std::vector<std::string> items = {}, Rect frame = {});
  std::string className() const override { return "SegmentedControl"; }

  size_t numberOfSegments() const { return titles_.size(); }
  void insertSegment(const std::string& title, size_t index);
  void removeAllSegments();
  void setTitle(const std::string& title, size_t index);
  std::string titleAt(size_t index) const { return index < titles_.size() ? titles_[index] : ""; }
  int selectedSegmentIndex() const { return selected_; }
  // Out-of-range values select nothing.
  void setSelectedSegmentIndex(int index);
  bool momentary = false;

  template <class T>
  void observeSelectedIndex(const std::shared_ptr<T>& owner, std::function<void(T&, SegmentedControl&)> fn) {
    observers_.add(owner, std::move(fn));
  }

  // Centre of the segment showing the text (local coordinates).
  std::optional<Point> pointOfSegment(const std::string& title) const;
  std::optional<Point> pointOfText(const std::string& text) const override { return pointOfSegment(text); }
  std::string describeContent() const override;
  std::vector<std::string> visibleTexts() const override { return titles_; }
  void touchesEnded(const std::vector<Touch>& touches) override;

 private:
  std::vector<std::string> titles_;
  int selected_ = kNoSegment;
  ActionList<SegmentedControl> observers_;
};

}  // namespace qf::uikit
