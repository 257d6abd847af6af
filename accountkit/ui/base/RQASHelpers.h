#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace qf::accountkit {
class RQASUserManager;
}

// The small helpers every kit screen and widget shares.
namespace qf::accountkit::ui {

// The kit's one user manager, as every screen reaches it.
RQASUserManager& RQAS_userManager();
// A statistics event whose value is its own key, as the kit's screens send them.
void RQAS_recordEvent(const char* key);

// 0xRRGGBB, opaque; bits above the 24th are ignored.
uikit::Color RQAS_colorWithRGBHex(uint32_t hex);

// The app's own image of that name wins, so the app can replace any kit
// image; then the kit bundle's file by that name, then with ".tiff", ".png",
// ".jpg" and ".jpeg" appended. None when all fail.
std::shared_ptr<uikit::Image> RQAS_imageNamed(const std::string& name);
// A plain image of the colour, at scale 1.
std::shared_ptr<uikit::Image> RQAS_imageWithColor(uikit::Color color, uikit::Size size);

// An endless turn of the view's layer under the key "rotate".
void RQAS_infiniteRotateWithDuration(uikit::View& view, double secondsPerTurn);

// Refreshes the caret and rendering of a field whose secure entry was just
// switched off; a secure field is left alone.
void RQAS_adaptCursor(uikit::TextField& field);

// The look of a kit screen's main button: blue and white when enabled,
// grey and pale blue when not.
void RQAS_applyMainButtonLook(uikit::Button& button);

// Whether a tap on `view` landed on a text field, which takes the keyboard
// itself rather than giving it up.
bool RQAS_tapLandsOnTextField(const uikit::GestureRecognizer& tap, uikit::View& view);

// A downloaded captcha as an image; none when the codec cannot read it.
std::shared_ptr<uikit::Image> RQAS_captchaImage(const std::vector<uint8_t>& bytes);

}  // namespace qf::accountkit::ui
