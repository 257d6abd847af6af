#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class Image;
}

namespace qf::ui {

// A simple placeholder: a picture near the top and a hint under it.
class ZQRNoRecordView : public uikit::View {
 public:
  static constexpr int64_t kHintTag = 101;

  static std::shared_ptr<ZQRNoRecordView> initWithFrame(uikit::Rect frame, std::shared_ptr<uikit::Image> image,
                                                        const std::string& hint);
  using uikit::View::View;
  std::string className() const override { return "ZQRNoRecordView"; }

  // Replaces the hint only.
  void setHintText(const std::string& text);
};

}  // namespace qf::ui
