/*
 * Holds what one tab shows: title, images, badge text, tag and enabled flag; TabBar falls back to
 * image when selectedImage is null.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace qf::uikit {

class TabBarItem {
 public:
  TabBarItem() = default;
  TabBarItem(std::string t, std::shared_ptr<Image> img, std::shared_ptr<Image> selected)
      : title(std::move(t)), image(std::move(img)), selectedImage(std::move(selected)) {}
  std::string title;
  std::shared_ptr<Image> image;
  std::shared_ptr<Image> selectedImage;
  std::string badgeValue;
  int64_t tag = 0;
  bool enabled = true;
};

}  // namespace qf::uikit
