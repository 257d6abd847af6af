/*
 * Gives screens and widgets shared access to the user manager and statistics, and common ways to
 * make colours, find images, style buttons and treat text fields. The functions keep no state of
 * their own. Several build on each other: the main button's look, for instance, takes its images
 * from RQAS_imageNamed and its colours from RQAS_colorWithRGBHex.
 */
#include "accountkit/ui/base/RQASHelpers.h"

#include <filesystem>
#include <numbers>

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/media/ImageCodec.h"

namespace qf::accountkit::ui {

RQASUserManager& RQAS_userManager() { return RQASUserManager::defaultUserManager(); }

void RQAS_recordEvent(const char* key) { RQASDataStatistics::addEventKey(key, key); }

// Each channel is shifted down to the low byte and masked: 0x8DC6ED gives red 141, green 198 and
// blue 237.
uikit::Color RQAS_colorWithRGBHex(uint32_t hex) {
  return uikit::Color::rgb(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                           static_cast<int>(hex & 0xFF));
}

std::shared_ptr<uikit::Image> RQAS_imageNamed(const std::string& name) {
  // Without this an empty name would go on to look for files called ".tiff" or ".png".
  if (name.empty()) return nullptr;
  if (auto own = uikit::Image::named(name)) return own;
  auto bundle = RQASResourceBundle::QuorLoginSDKResourceBundle();
  if (!bundle) return nullptr;
  std::string folder = bundle->filename().string();
  // The empty extension comes first, so a name that already carries its extension is found as it
  // stands.
  for (const char* ext : {"", ".tiff", ".png", ".jpg", ".jpeg"}) {
    std::string file = name + ext;
    // Names that leave the bundle find nothing.
    if (std::filesystem::path(file).lexically_normal().string().starts_with("..") || file.find("..") != std::string::npos)
      return nullptr;
    // With an error code the file test reports a missing or unreadable path as false instead of
    // throwing, and the loop moves on to the next extension.
    std::error_code ec;
    if (std::filesystem::is_regular_file(*bundle / file, ec))
      return uikit::Image::resourceFile(folder + "/" + file, *bundle / file);
  }
  return nullptr;
}

std::shared_ptr<uikit::Image> RQAS_imageWithColor(uikit::Color color, uikit::Size size) {
  return uikit::Image::solid(color, size, 1);
}

void RQAS_infiniteRotateWithDuration(uikit::View& view, double secondsPerTurn) {
  uikit::LayerAnimation turn;
  turn.keyPath = "transform.rotation";
  turn.from = 0.0;
  // A full turn ends in the same position it began, and with the linear timing below the repeats
  // join without a visible jump or change of speed.
  turn.to = 2 * std::numbers::pi;
  turn.duration = secondsPerTurn;
  turn.repeatCount = std::numeric_limits<float>::infinity();
  turn.removedOnCompletion = false;
  turn.fillMode = "forwards";
  turn.timingFunction = "linear";
  turn.autoreverses = false;
  view.layer()->addAnimation(turn, "rotate");
}

void RQAS_adaptCursor(uikit::TextField& field) {
  if (field.secureTextEntry) return;
  // Copied before the field is touched, because the second setText has to restore exactly this.
  // The added space makes the two values differ even when the field is empty.
  std::string text = field.text();
  field.setText(text + " ");
  field.setText(text);
}

void RQAS_applyMainButtonLook(uikit::Button& button) {
  button.setBackgroundImage(RQAS_imageNamed("login_btn_blue"), uikit::Normal);
  button.setBackgroundImage(RQAS_imageNamed("login_btn_gray"), uikit::Disabled);
  button.setTitleColor(RQAS_colorWithRGBHex(0xFFFFFF), uikit::Normal);
  button.setTitleColor(RQAS_colorWithRGBHex(0x8DC6ED), uikit::Disabled);
}

bool RQAS_tapLandsOnTextField(const uikit::GestureRecognizer& tap, uikit::View& view) {
  // The tap is read in the view's own coordinates, as hitTest expects. A tap that hits nothing
  // gives a null pointer, which the cast passes on, so the answer is false.
  return std::dynamic_pointer_cast<uikit::TextField>(view.hitTest(tap.locationIn(&view))) != nullptr;
}

std::shared_ptr<uikit::Image> RQAS_captchaImage(const std::vector<uint8_t>& bytes) {
  // An empty download is answered here and does not reach the codec.
  if (bytes.empty()) return nullptr;
  return platform::media::ImageCodec::shared().decode(bytes);
}

}  // namespace qf::accountkit::ui
