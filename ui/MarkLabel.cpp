#include "ui/MarkLabel.h"

#include "platform/ui/TapGestureRecognizer.h"

namespace qf::ui {

std::shared_ptr<MarkLabel> MarkLabel::initWithFrame(uikit::Rect frame, uikit::Color color, bool line,
                                                    std::function<void(const std::string&)> action) {
  auto label = std::make_shared<MarkLabel>(frame);
  label->textColor = color;
  label->textAlignment = uikit::TextAlignment::Center;
  label->userInteractionEnabled = true;
  label->action_ = std::move(action);
  if (line) {
    label->line_ = std::make_shared<uikit::View>(uikit::Rect{0, frame.height() - 1, frame.width(), 1});
    label->line_->backgroundColor = color;
    label->addSubview(label->line_);
  }
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<MarkLabel> weak = label;
  tap->addAction([weak](uikit::GestureRecognizer&) {
    auto self = weak.lock();
    if (self && self->action_) self->action_(self->text());
  });
  label->addGestureRecognizer(tap);
  return label;
}

void MarkLabel::layoutSubviews() {
  MarkLabeling::layoutSubviews();
  if (line_) line_->setFrame({0, bounds().height() - 1, bounds().width(), 1});
}

}  // namespace qf::ui
