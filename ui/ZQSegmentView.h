#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace qf::ui {

class ZQSegmentView;

struct ZQSegmentViewDelegate {
  virtual ~ZQSegmentViewDelegate() = default;
  // Optional: the user (or setSegmentIndex) picked another segment.
  virtual void segmentViewValueChanged(ZQSegmentView& view, size_t selectedIndex) {}
};

// A segmented switch made of plain buttons: the selected segment is filled
// with the tint colour, the others show the tint colour on the superview's
// background. A radius above 0 adds a rounded border and separators.
// Made with make(), which adds the buttons once the view exists.
class ZQSegmentView : public uikit::View {
 public:
  static constexpr int64_t kButtonTagBase = 100000;

  static std::shared_ptr<ZQSegmentView> make(uikit::Rect frame, std::vector<std::string> items, uikit::Color tintColor,
                                             double radius);
  ZQSegmentView(uikit::Rect frame, std::vector<std::string> items, uikit::Color tintColor, double radius);
  std::string className() const override { return "ZQSegmentView"; }

  const std::vector<std::string>& titleItems() const { return titleItems_; }
  uikit::Color segmentTintColor() const { return tint_; }
  double viewRadius() const { return radius_; }
  size_t numberOfSegments() const { return titleItems_.size(); }
  size_t selectedSegmentIndex() const { return selected_; }
  bool isFirstLayout() const { return firstLayout_; }
  std::weak_ptr<ZQSegmentViewDelegate> delegate;

  // Selects as a tap would; ignored for the selected index or one out of range.
  void setSegmentIndex(size_t index);
  // Only stores the index; it shows from the first layout on.
  void setSelectedSegmentIndex(size_t index) { selected_ = index; }
  void buttonClick(uikit::Button& button);
  std::shared_ptr<uikit::Button> buttonAt(size_t index) const;

  void layoutSubviews() override;

 private:
  void buildButtons();
  void recolour();
  std::vector<std::string> titleItems_;
  uikit::Color tint_;
  double radius_ = 0;
  size_t selected_ = 0;
  bool firstLayout_ = true;
  std::vector<std::shared_ptr<uikit::Button>> buttons_;
};

}  // namespace qf::ui
