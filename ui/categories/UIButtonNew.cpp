/*
 * Builds buttons for a navigation bar with their frames already set. The two icon buttons are 45
 * by 45 points, while the titled one is 44 high and takes its width from the measured title. An
 * empty action adds no handler, so one can still be attached later.
 */
#include "ui/categories/UIButtonNew.h"

#include "platform/ui/Image.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::uikit {

std::shared_ptr<uikit::Button> newBackArrowNavButton(std::function<void(uikit::Control&)> action) {
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 45, 45});
  button->setImage(uikit::Image::named("nav_back_normal"));
  if (action) button->addAction(std::move(action), uikit::TouchUpInside);
  return button;
}

std::shared_ptr<uikit::Button> newHelpButton(std::function<void(uikit::Control&)> action) {
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 45, 45});
  button->contentHorizontalAlignment = uikit::ContentHorizontalAlignment::Center;
  button->setImage(uikit::Image::named("nav_question_normal"));
  if (action) button->addAction(std::move(action), uikit::TouchUpInside);
  return button;
}

std::shared_ptr<uikit::Button> newClearNavButtonWithTitle(const std::string& title,
                                                          std::function<void(uikit::Control&)> action) {
  // Measuring adds 1 to a non-empty title and this adds 5 more, so a title 60 points wide gets a
  // frame of 66; an empty title still gets 5. Keep this font equal to the title label's below, or
  // the frame stops matching the text.
  const double width = stringWidthWithFont(title, uikit::Font::system(16), 44) + 5;
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, width, 44});
  button->backgroundColor = uikit::Color::clear();
  button->setTitle(title);
  button->titleLabel()->font = uikit::Font::system(16);
  button->setTitleColor(uikit::Color::white(), uikit::Normal);
  button->setTitleColor(uikit::Color::white(0.8), uikit::Highlighted);
  if (action) button->addAction(std::move(action), uikit::TouchUpInside);
  return button;
}

}  // namespace qf::uikit
