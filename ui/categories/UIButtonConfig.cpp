#include "ui/categories/UIButtonConfig.h"

#include "platform/ui/Image.h"

namespace qf::uikit {

void configBgImageWithColor(uikit::Button& button, uikit::Color color, std::optional<std::string> title) {
  configBgImageWithColor(button, color, title, uikit::Normal, true);
  configBgImageWithColor(button, disabledButtonColor(), std::nullopt, uikit::Disabled, true);
}

void configBgImageWithColor(uikit::Button& button, uikit::Color color, std::optional<std::string> title,
                            unsigned state, bool corner) {
  // A button without a size yet gets no usable image; when to call this is the caller's concern.
  button.setBackgroundImage(uikit::Image::solid(color, button.bounds().size, 1), state);
  button.setClipsToBounds(true);
  if (title) button.setTitle(*title, uikit::Normal);
  if (corner && button.layer()->cornerRadius == 0) button.layer()->cornerRadius = 5;
}

}  // namespace qf::uikit
