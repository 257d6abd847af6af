#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {
class Button;
class Image;
class ImageView;
class Label;
class View;
class ViewController;
class Window;
}  // namespace qf::uikit

namespace qf::network {

class ZQRNetworkErrorModel;

// App-wide helpers every page shares: the app window and its controllers,
// version texts, the hotline footer and call box, small view and image
// builders, the shared error handler and device texts. No state of its own
// beyond the window's touch blocker.
class Functions {
 public:
  Functions() = delete;

  // Error code of an expired session.
  static constexpr int64_t kSessionExpiredCode = 1014;
  // Tag of full-window overlays that swallow touches.
  static constexpr int64_t kTopVisionTag = 3333;

  static std::shared_ptr<uikit::Window> appWindow();
  static std::shared_ptr<uikit::ViewController> rootVc();
  // The navigation controller of the selected tab.
  static std::shared_ptr<uikit::ViewController> currentNav();

  static std::string appShortVersion();
  // "[测试1]", "[测试2]", "[预生产]" or "" (production) for the configured environment.
  static std::string configName();
  static std::string configName(int config);
  // configName, a blank and the build number.
  static std::string appVersion();
  static void gotoAppStore();

  // Code 1014 asks for a new login after 0.25 s; any other failure shows its
  // message (or "未知错误") as a short alert on the app window.
  static void errorHandle(const std::shared_ptr<ZQRNetworkErrorModel>& error);
  static void infoHandle(const std::string& text);
  static void skipInfo(const std::string& text);
  // The call box for a hotline; "呼叫" dials the number without "-".
  static void showMobilePad(const std::string& phone);
  // The 74-point hotline footer at y.
  static std::shared_ptr<uikit::View> footerMarkWithTop(double y);

  static std::shared_ptr<uikit::Button> barButtonWithLeft(bool left, const std::string& iconName);
  static std::shared_ptr<uikit::Image> imageWithColor(uikit::Color color, uikit::Size size);
  static std::shared_ptr<uikit::Image> imageWithImage(const std::shared_ptr<uikit::Image>& image, uikit::Color color);
  // Replaces the image in the slot by the image redrawn into the size.
  static void scaleImage(std::shared_ptr<uikit::Image>& image, uikit::Size size);
  static std::shared_ptr<uikit::ImageView> headImgWithLoc(uikit::Point point);
  static void configIcon(const std::shared_ptr<uikit::ImageView>& imageView);
  static std::shared_ptr<uikit::Label> markTitleLab(const std::string& text);
  static std::shared_ptr<uikit::Label> titleLabelWithTopOff(double y);
  static std::shared_ptr<uikit::View> lineWithLeft(double x);
  // A solid navigation-bar background (screen width x 64), and with `shadow` a solid 1-point shadow.
  static void changeNavBg(const std::shared_ptr<uikit::ViewController>& nav, uikit::Color color, bool shadow = false);

  // A full-window view on the app window that swallows every touch while a
  // request runs. Only the blocker added here is ever removed here: other
  // overlays may carry the same tag.
  static void addTopVision();
  static void removeTopVision();

  // Now as "yyyy-MM-dd HH:mm:ss EEEE" in Beijing time, names in the device's language.
  static std::string beijingTimeStr();
  // Drops every character outside printable ASCII, Latin-1 punctuation, CJK,
  // full-width forms, general punctuation up to U+201F and line ends (so emoji go).
  static std::string falterStrWithStr(std::string_view text);
  static std::string nullClearStrWithStr(std::optional<std::string_view> text);
  // Groups of four followed by a blank; a last short group without one.
  static std::string bankCardNoWithStr(std::string_view text);
  static std::string phoneVersion();
  // The marketing name of the device model; an unknown identifier unchanged.
  static std::string iphoneType();
  static std::string iphoneType(const std::string& machine);
};

}  // namespace qf::network
