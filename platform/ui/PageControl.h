/*
 * Stores a page count and position and describes them as text; changing a field triggers nothing
 * by itself.
 */
#pragma once

#include "platform/ui/Control.h"

namespace qf::uikit {

class PageControl : public Control {
 public:
  using Control::Control;
  std::string className() const override { return "PageControl"; }
  int numberOfPages = 0;
  int currentPage = 0;
  bool hidesForSinglePage = false;
  std::optional<Color> pageIndicatorTintColor;
  std::optional<Color> currentPageIndicatorTintColor;
  std::string describeContent() const override {
    if (hidesForSinglePage && numberOfPages <= 1) return "";
    // currentPage counts from 0: page 0 of 3 gives "page=1/3".
    return "page=" + std::to_string(currentPage + 1) + "/" + std::to_string(numberOfPages);
  }
};

}  // namespace qf::uikit
