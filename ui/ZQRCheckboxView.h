/*
 * Declares a checkbox and the delegate that hears about its changes. The box holds its delegate
 * weakly, so whoever sets one must keep it alive elsewhere. The drawing data and the checked state
 * come from the selection box it derives from.
 */
#pragma once

#include <memory>

#include "ui/ZQRSelectionBox.h"

namespace qf::ui {

// Declared ahead because the delegate's method takes the box before the class is defined.
class ZQRCheckboxView;

// The method has an empty body, so a delegate may leave it out.
struct ZQRCheckboxDelegate {
  virtual ~ZQRCheckboxDelegate() = default;
  // Optional: a tap flipped the box.
  virtual void valueChanged(ZQRCheckboxView& box, bool checked) {}
};

// A multiple-choice answer: an image showing the state beside the text.
class ZQRCheckboxView : public ZQRSelectionBox {
 public:
  static constexpr int64_t kImageTag = 1000001;

  static std::shared_ptr<ZQRCheckboxView> init(uikit::Rect frame, std::string content,
                                         std::shared_ptr<uikit::Image> uncheckedImage,
                                         std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor,
                                         uikit::Font font, bool checked);
  ZQRCheckboxView(uikit::Rect frame, std::string content, std::shared_ptr<uikit::Image> uncheckedImage,
                  std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor, uikit::Font font,
                  bool checked);
  std::string className() const override { return "ZQRCheckboxView"; }

  const uikit::Color& textColor() const { return contentColor(); }
  std::weak_ptr<ZQRCheckboxDelegate> delegate;

 protected:
  // Sends the checked state to the delegate.
  void report() override;
};

}  // namespace qf::ui
