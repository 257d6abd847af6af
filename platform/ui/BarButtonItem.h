#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActionList.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace qf::uikit {

class View;

// An item of a navigation bar: a title, an image, a custom view, or a fixed
// spacer (its width may be negative, pulling the next view towards the
// edge). The bar makes a button for title and image items; its taps reach
// the item's actions (targets held weakly).
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  enum class Kind { Title, Image, Custom, FixedSpace, FlexibleSpace };

  static std::shared_ptr<BarButtonItem> withTitle(const std::string& title);
  static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image);
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);
  static std::shared_ptr<BarButtonItem> flexibleSpace();

  Kind kind() const { return kind_; }
  std::string title;
  std::shared_ptr<Image> image;
  const std::shared_ptr<View>& customView() const { return customView_; }
  double width = 0;
  bool enabled = true;
  std::optional<Color> tintColor;
  int64_t tag = 0;

  template <class T>
  void addTarget(const std::shared_ptr<T>& target, std::function<void(T&, BarButtonItem&)> fn) {
    actions_.add(target, std::move(fn));
  }
  void addAction(std::function<void(BarButtonItem&)> fn) { actions_.add(std::move(fn)); }
  void sendAction() {
    if (!enabled) return;
    auto keep = shared_from_this();
    actions_.send(*this);
  }

 private:
  Kind kind_ = Kind::Title;
  std::shared_ptr<View> customView_;
  ActionList<BarButtonItem> actions_;
};

}  // namespace qf::uikit
