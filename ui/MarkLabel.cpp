/*
 * Builds tappable labels, either fitted to their text at a point or set in a given frame. Both
 * ways end in commonConfig, which needs the label to be owned by a shared_ptr already and so is
 * run by the factories, not the constructor. A tap passes the label's current text to the action.
 */
#include "ui/MarkLabel.h"

#include "platform/ui/TapGestureRecognizer.h"

namespace qf::ui {

std::shared_ptr<MarkLabel> MarkLabel::initWithLocation(uikit::Point at, const std::string& text, uikit::Color color,
                                                       std::function<void(const std::string&)> action) {
  return initWithLocation(at, text, color, true, std::move(action));
}

std::shared_ptr<MarkLabel> MarkLabel::initWithLocation(uikit::Point at, const std::string& text, uikit::Color color,
                                                       bool line, std::function<void(const std::string&)> action) {
  auto label = std::make_shared<MarkLabel>(uikit::Rect{at.x, at.y, 0, 16});
  label->action = std::move(action);
  label->setText(text);
  label->font = uikit::Font::system(15);
  // Follows the text and font it measures, and precedes commonConfig, which takes the line's width
  // from the bounds.
  label->sizeToFit();
  label->commonConfig(line, color);
  return label;
}

std::shared_ptr<MarkLabel> MarkLabel::initWithFrame(uikit::Rect frame, uikit::Color color, bool line,
                                                    std::function<void(const std::string&)> action) {
  auto label = std::make_shared<MarkLabel>(frame);
  label->action = std::move(action);
  label->commonConfig(line, color);
  return label;
}

void MarkLabel::commonConfig(bool line, uikit::Color color) {
  textAlignment = uikit::TextAlignment::Center;
  textColor = color;
  if (line) {
    line_ = std::make_shared<uikit::View>(uikit::Rect{0, bounds().height() - 1, bounds().width(), 1});
    line_->backgroundColor = color;
    addSubview(line_);
  }
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // The label keeps the recognizer, so a strong pointer here would form a cycle.
  std::weak_ptr<MarkLabel> weak = std::static_pointer_cast<MarkLabel>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapClick();
  });
  addGestureRecognizer(tap);
  userInteractionEnabled = true;
}

void MarkLabel::tapClick() {
  // The copy lets the action replace itself while it runs.
  if (auto a = action) a(text());
}

void MarkLabel::layoutSubviews() {
  MarkLabeling::layoutSubviews();
  // Follows a frame changed after creation, which would otherwise leave the line at its old place
  // and width.
  if (line_) line_->setFrame({0, bounds().height() - 1, bounds().width(), 1});
}

}  // namespace qf::ui
