#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::ui {

// What the check box and the radio box share: an image that shows the state
// and the answer text beside it. A touch that began on the box and ends
// flips it; each kind tells its own delegate.
class ZQRSelectionBox : public uikit::View {
 public:
  const std::string& text() const { return text_; }
  const std::shared_ptr<uikit::Image>& uncheckedImage() const { return uncheckedImage_; }
  const std::shared_ptr<uikit::Image>& checkedImage() const { return checkedImage_; }
  const uikit::Font& font() const { return font_; }
  bool checked() const { return checked_; }
  const std::shared_ptr<uikit::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<uikit::Label>& label() const { return label_; }

  // Shows the state without telling the delegate.
  void setCheckState(bool checked);

  void layoutSubviews() override;
  void touchesBegan(const std::vector<uikit::Touch>& touches) override;
  void touchesEnded(const std::vector<uikit::Touch>& touches) override;
  void touchesCancelled(const std::vector<uikit::Touch>& touches) override;

 protected:
  ZQRSelectionBox(uikit::Rect frame, std::string text, std::shared_ptr<uikit::Image> uncheckedImage,
                  std::shared_ptr<uikit::Image> checkedImage, uikit::Color color, uikit::Font font, bool checked,
                  int64_t imageTag);
  const uikit::Color& contentColor() const { return color_; }
  // Makes a box of the kind and adds its image and text once it exists.
  template <class Box, class... Args>
  static std::shared_ptr<Box> make(Args&&... args) {
    auto box = std::make_shared<Box>(std::forward<Args>(args)...);
    box->build();
    return box;
  }
  void build();
  // Tells the kind's delegate about a flip made by a touch.
  virtual void report() = 0;

 private:
  void showState();
  int64_t imageTag_;
  std::string text_;
  std::shared_ptr<uikit::Image> uncheckedImage_;
  std::shared_ptr<uikit::Image> checkedImage_;
  uikit::Color color_;
  uikit::Font font_;
  bool checked_ = false;
  bool touching_ = false;
  std::shared_ptr<uikit::ImageView> imageView_;
  std::shared_ptr<uikit::Label> label_;
};

}  // namespace qf::ui
