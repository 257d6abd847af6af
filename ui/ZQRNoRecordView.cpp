/*
 * Builds a placeholder from a picture and a grey hint line, and finds the hint again by its tag
 * when the text has to change.
 */
#include "ui/ZQRNoRecordView.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace qf::ui {

std::shared_ptr<ZQRNoRecordView> ZQRNoRecordView::initWithFrame(uikit::Rect frame, std::shared_ptr<uikit::Image> image,
                                                                const std::string& hint) {
  auto view = std::make_shared<ZQRNoRecordView>(frame);
  view->backgroundColor = uikit::Color::clear();
  // The size is read before the image is moved into the picture view. A null image counts as zero
  // size, so the hint then starts at 90 + 0 + 20 = 110.
  const auto size = image ? image->size() : uikit::Size{};
  auto picture = std::make_shared<uikit::ImageView>(
      uikit::Rect{(frame.width() - size.width) / 2, 90, size.width, size.height}, std::move(image));
  view->addSubview(picture);
  auto label = std::make_shared<uikit::Label>(uikit::Rect{0, picture->frame().maxY() + 20, frame.width(), 18});
  label->setText(hint);
  label->textAlignment = uikit::TextAlignment::Center;
  label->font = uikit::Font::system(14);
  label->textColor = uikit::Color::rgb(153, 153, 153);
  label->backgroundColor = uikit::Color::clear();
  label->tag = kHintTag;
  view->addSubview(label);
  return view;
}

void ZQRNoRecordView::setHintText(const std::string& text) {
  // With no label under the tag the cast gives null and the call changes nothing.
  if (auto label = std::dynamic_pointer_cast<uikit::Label>(viewWithTag(kHintTag))) label->setText(text);
}

}  // namespace qf::ui
