/*
 * Holds the titles and buttons a page offers to the bar as plain fields. Nothing here signals a
 * change, so an edit shows once the bar lays itself out again.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"

namespace qf::uikit {

// A declaration is enough, as only a shared pointer to it is held.
class View;

// What a page puts into the navigation bar while it is on top.
class NavigationItem {
 public:
  NavigationItem() = default;
  explicit NavigationItem(std::string t) : title(std::move(t)) {}

  std::string title;
  std::shared_ptr<View> titleView;
  std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
  std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
  std::shared_ptr<BarButtonItem> backBarButtonItem;
  bool hidesBackButton = false;
  bool leftItemsSupplementBackButton = false;

  // Replaces the whole list, however many items it had; null leaves it empty.
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    leftBarButtonItems.clear();
    if (item) leftBarButtonItems.push_back(std::move(item));
  }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    rightBarButtonItems.clear();
    if (item) rightBarButtonItems.push_back(std::move(item));
  }
  // The first of possibly several items, or null.
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
    return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
  }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
    return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
  }
};

}  // namespace qf::uikit
