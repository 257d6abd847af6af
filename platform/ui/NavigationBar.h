#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace qf::uikit {

// A bar of navigation items; it shows the top item: its left items (or a
// back button when there is an item below and nothing hides it), its title
// view or title, and its right items, laid out from the edges with
// kEdgeMargin (fixed spacers add their width, negative or not).
class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static constexpr double kEdgeMargin = 16;
  static constexpr double kItemSpacing = 8;

  // The look every bar starts with (the toolkit's appearance proxy): a bar
  // made later takes these values, a bar already made keeps its own, and a
  // bar may still set its own afterwards. Main queue only; a fresh
  // application starts from none.
  struct Appearance {
    std::optional<Color> barTintColor;
  };
  static Appearance& appearance();

  explicit NavigationBar(Rect frame = {});
  std::string className() const override { return "NavigationBar"; }

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushItem(std::shared_ptr<NavigationItem> item, bool animated = false);
  std::shared_ptr<NavigationItem> popItem(bool animated = false);
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<NavigationItem> backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
  }

  void setBackgroundImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& backgroundImage() const { return backgroundImage_; }
  std::shared_ptr<Image> shadowImage;
  std::optional<Color> barTintColor;
  // An opaque background image makes the bar opaque unless set explicitly.
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) {
    translucent_ = t;
    translucentSet_ = true;
    if (auto parent = superview()) parent->setNeedsLayout();
  }
  TextAttributes titleTextAttributes;
  // The back button's tap; a navigation controller pops here.
  std::function<void()> onBack;

  // An opaque bar fills itself whatever it shows. A translucent one draws
  // the frosted default, or its background picture instead, which hides what
  // is behind only where it has no transparency: an empty or clear picture
  // shows the page through the bar. A bar just under the status bar draws
  // its background up behind the status bar too.
  std::optional<Rect> opaqueBackgroundRect() const override;
  void layoutSubviews() override;

 private:
  void rebuild();
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::vector<std::shared_ptr<View>> content_;
  std::vector<const void*> signature_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Image> backgroundImage_;
  bool translucent_ = true;
  bool translucentSet_ = false;
};

}  // namespace qf::uikit
