#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace qf::ui {

// One key of the app's keypads: its string, its colours at rest and while
// pressed, and a callback told when it is pressed or let go.
class KeyView : public uikit::View {
 public:
  explicit KeyView(uikit::Rect frame = {});
  std::string className() const override { return "KeyView"; }

  std::string KEY;
  uikit::Color nomolColor() const { return nomolColor_.value_or(uikit::Color::white()); }
  void setNomolColor(uikit::Color color);
  uikit::Color hightLightColor() const { return hightLightColor_.value_or(uikit::Color::rgb(219, 219, 219)); }
  void setHightLightColor(uikit::Color color) { hightLightColor_ = color; }
  void getKEYTouchDownStatue(std::function<void(bool)> callback) { touchDown_ = std::move(callback); }

  void setHightLightBackgroundColor();
  void setNormalBackgroudColor();

 private:
  std::optional<uikit::Color> nomolColor_;
  std::optional<uikit::Color> hightLightColor_;
  std::function<void(bool)> touchDown_;
};

}  // namespace qf::ui
