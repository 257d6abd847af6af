/*
 * Supplies a keypad's twelve keys from a fixed table and dresses each one as an icon, a titled
 * button or a plain label.
 */
#include "ui/ZQRNumberKeyBoard.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace qf::ui {

using uikit::Color;

namespace {
const char* const kKeyboardKeys[12] = {"1", "2", "dele", "3", "4", "5", "6", "7", "8", "9", "0", "\n"};
}  // namespace

// Row and column are ignored. The index is not checked, so it must be 0 to 11.
std::string ZQRNumberKeyBoard::resetKey(int, int, int index) { return kKeyboardKeys[index]; }

void ZQRNumberKeyBoard::noNumberKeyWithIndex(int index, const std::string& key, KeyView& keyView, uikit::Rect) {
  keyView.setNomolColor(Color::white());
  keyView.setHightLightColor(Color::rgb(219, 219, 219));
  if (key == "dele") {
    auto button = std::make_shared<uikit::Button>();
    button->setImage(uikit::Image::named("delete"));
    addKeyButton(keyView, button);
  } else if (key == "\n") {
    // Replaces the white given to every key above, so it has to come after that call.
    keyView.setNomolColor(Color::rgb(0, 0, 255));
    auto button = std::make_shared<uikit::Button>();
    button->setTitle("确认");
    button->titleLabel()->font = uikit::Font::system(20);
    addKeyButton(keyView, button);
  } else {
    addKeyLabel(keyView, key, Color::rgb(37, 145, 255), 25);
  }
}

}  // namespace qf::ui
