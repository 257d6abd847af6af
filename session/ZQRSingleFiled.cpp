/*
 * Creates a styled text field that reports through txtOk, after each edit, whether it holds text.
 */
#include "session/ZQRSingleFiled.h"

namespace qf::session {

std::shared_ptr<ZQRSingleFiled> ZQRSingleFiled::initWithFrame(uikit::Rect frame) {
  auto field = std::make_shared<ZQRSingleFiled>(frame);
  field->backgroundColor = uikit::Color::white();
  field->layer()->borderWidth = 0.7;
  field->layer()->borderColor = uikit::Color::rgb(219, 219, 219);
  field->layer()->cornerRadius = 4;
  field->font = uikit::Font::system(16);
  // An empty view as the text's left inset.
  field->setLeftView(std::make_shared<uikit::View>(uikit::Rect{0, 0, 10, frame.height()}));
  field->setLeftViewMode(ViewMode::Always);
  // The field stores this action itself, so a strong capture would keep it alive forever. txtOk is
  // read at each edit and may be set after creation.
  std::weak_ptr<ZQRSingleFiled> weak = field;
  field->addAction(
      [weak](uikit::Control&) {
        auto self = weak.lock();
        if (!self) return;
        if (auto block = self->txtOk) block(self->hasText());
      },
      uikit::EditingChanged);
  return field;
}

}  // namespace qf::session
