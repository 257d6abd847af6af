#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace qf::uikit {

// One button per tab, of equal widths; a tap asks `onSelect` with the index.
class TabBar : public View {
 public:
  static constexpr double kHeight = 49;

  class ItemButton : public Button {
   public:
    using Button::Button;
    std::string className() const override { return "TabBarButton"; }
    std::string describeContent() const override;
    std::string badge;
  };

  using View::View;
  std::string className() const override { return "TabBar"; }

  void setItems(std::vector<const TabBarItem*> items);
  void setSelectedIndex(size_t index);
  size_t selectedIndex() const { return selected_; }
  const std::vector<std::shared_ptr<ItemButton>>& buttons() const { return buttons_; }
  std::optional<Color> barTintColor;
  std::optional<Color> selectedTintColor;
  std::shared_ptr<Image> backgroundImage;
  std::shared_ptr<Image> shadowImage;
  std::function<void(size_t)> onSelect;

  // The frosted default, or the background picture in its place: only a
  // picture with transparency (an empty one too) shows the page through.
  std::optional<Rect> opaqueBackgroundRect() const override;
  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<ItemButton>> buttons_;
  size_t selected_ = 0;
};

}  // namespace qf::uikit
