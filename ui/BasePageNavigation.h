#pragma once

#include <functional>
#include <string>

namespace qf::uikit {
class ViewController;
}

namespace qf::ui {

// What a modal navigation controller asks of the page at its root: a title
// in the bar and a back button whose tap runs the block with the page. The
// base page implements it; a page that does not gets neither.
class BasePageNavigation {
 public:
  virtual ~BasePageNavigation() = default;
  virtual void configNavTitle(const std::string& title) = 0;
  virtual void configBackButtonWithBlock(std::function<void(uikit::ViewController& page)> block) = 0;
};

}  // namespace qf::ui
