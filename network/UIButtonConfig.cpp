/*
 * Styles buttons and builds the standard navigation buttons. Backgrounds are solid images made at
 * the button's current size, one for each control state, while the builders return a button with a
 * preset frame at the origin that the caller still has to place.
 */
#include "network/UIButtonConfig.h"

#include "network/NSStringMeasure.h"
#include "platform/ui/Image.h"

namespace qf::network {

void setProperties(uikit::Button& button, uikit::Color color, uikit::Color selectedColor, const std::string& text,
                   double textSize) {
  button.setTitleColor(color, uikit::Normal);
  button.setTitleColor(selectedColor, uikit::Selected);
  button.setTitle(text, uikit::Normal);
  button.titleLabel()->font = uikit::Font::system(textSize);
}

void configBgImageWithColor(uikit::Button& button, uikit::Color color, std::optional<std::string> title) {
  // Both calls name state and corner, which selects the longer overload. The title goes with the
  // first call only, since that overload sets it for the normal state whatever state the image is
  // for.
  configBgImageWithColor(button, color, title, uikit::Normal, true);
  configBgImageWithColor(button, disabledButtonColor(), std::nullopt, uikit::Disabled, true);
}

void configBgImageWithColor(uikit::Button& button, uikit::Color color, std::optional<std::string> title,
                            unsigned state, bool corner) {
  // A button without a size yet gets no usable image; when to call this is the caller's concern.
  button.setBackgroundImage(uikit::Image::solid(color, button.bounds().size, 1), state);
  // The background image is a plain rectangle, so without clipping it would cover the rounded
  // corners.
  button.setClipsToBounds(true);
  if (title) button.setTitle(*title, uikit::Normal);
  // A radius of 0 counts as not set: a button with 8 keeps 8, one with 0 gets 5, and a second call
  // then leaves the 5 alone.
  if (corner && button.layer()->cornerRadius == 0) button.layer()->cornerRadius = 5;
}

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
  // Measured with the same system font of 16 that the title label gets below; change both together
  // or the title may no longer fit. A title 40 wide gives a button 45 wide.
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

}  // namespace qf::network
