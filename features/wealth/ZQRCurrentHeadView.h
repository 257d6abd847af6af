#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::wealth {

// The blue header of the current-deposit product page: the rate range and
// the short description. Its host sizes it and writes both labels.
class ZQRCurrentHeadView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ZQRCurrentHeadView";
  using uikit::View::View;
  std::string className() const override { return "ZQRCurrentHeadView"; }

  static std::shared_ptr<ZQRCurrentHeadView> loadFromLayout();

  std::shared_ptr<uikit::Label> labelEarnings;
  std::shared_ptr<uikit::Label> labelAbout;
};

}  // namespace qf::wealth
