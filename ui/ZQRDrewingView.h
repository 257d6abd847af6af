#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::ui {

// The name tag of a chart series: a rounded box whose right edge runs down
// into a tail that points at the series' last value.
class ZQRDrewingView : public uikit::View {
 public:
  static constexpr double kHeight = 22;

  ZQRDrewingView();
  std::string className() const override { return "ZQRDrewingView"; }

  const std::optional<std::string>& titleName() const { return titleName_; }
  // Sizes the tag to the text.
  void setTitleName(const std::string& title);
  // The fill; red until one is set.
  void setBackClor(uikit::Color color) {
    backClor_ = color;
    setNeedsDisplay();
  }
  const std::optional<uikit::Color>& backClor() const { return backClor_; }
  const std::shared_ptr<uikit::Label>& label() const { return label_; }

  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
  // The outline for a tag of that size.
  static void addTagPath(uikit::DrawingContext& context, double w, double h);

 private:
  std::optional<std::string> titleName_;
  std::optional<uikit::Color> backClor_;
  std::shared_ptr<uikit::Label> label_;
};

}  // namespace qf::ui
