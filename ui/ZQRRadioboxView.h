#pragma once

#include <memory>

#include "ui/ZQRSelectionBox.h"

namespace qf::ui {

class ZQRRadioboxView;

struct ZQRRadioboxDelegate {
  virtual ~ZQRRadioboxDelegate() = default;
  // Optional: a tap flipped the box.
  virtual void selectedChanged(ZQRRadioboxView& box, bool checked) {}
};

// A single-choice answer: an image showing the state beside the text. A tap
// on a checked box unchecks it; one answer per question is the page's business.
class ZQRRadioboxView : public ZQRSelectionBox {
 public:
  static constexpr int64_t kImageTag = 2000001;

  static std::shared_ptr<ZQRRadioboxView> init(uikit::Rect frame, std::string content,
                                         std::shared_ptr<uikit::Image> uncheckedImage,
                                         std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor,
                                         uikit::Font font, bool checked);
  ZQRRadioboxView(uikit::Rect frame, std::string content, std::shared_ptr<uikit::Image> uncheckedImage,
                  std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor, uikit::Font font,
                  bool checked);
  std::string className() const override { return "ZQRRadioboxView"; }

  const uikit::Color& color() const { return contentColor(); }
  std::weak_ptr<ZQRRadioboxDelegate> delegate;

 protected:
  void report() override;
};

}  // namespace qf::ui
