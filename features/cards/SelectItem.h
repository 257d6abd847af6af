#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class ImageView;
class Label;
}  // namespace qf::uikit

namespace qf::cards {

// One reason row: a round mark and a text; a tap flips the selection and
// tells the page.
class SelectItem : public uikit::View {
 public:
  static constexpr double kHeight = 45;
  static std::shared_ptr<SelectItem> initWitOff(double y);
  using uikit::View::View;
  std::string className() const override { return "SelectItem"; }

  void tapAction();
  void setSelected(bool selected);
  bool selected() const { return selected_; }

  std::shared_ptr<uikit::ImageView> btn;
  std::shared_ptr<uikit::Label> lab;
  std::function<void(SelectItem&)> tapBlock;

 private:
  void build();
  bool selected_ = false;
};

}  // namespace qf::cards
