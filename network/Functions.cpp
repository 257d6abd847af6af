/*
 * Collects the app-wide helpers that pages share: finding the window and the current tab, showing
 * errors and messages, building small standard views, blocking touches and cleaning up text.
 * Window and root controller come from the shell hooks, and dialogs come from the installed UI
 * components; either may be absent, in which case the helpers do less or nothing. The one piece of
 * state kept here is a weak reference to the touch blocker, shared by addTopVision() and
 * removeTopVision().
 */
#include "network/Functions.h"

#include <algorithm>
#include <map>

#include "network/AccountAvatarSource.h"
#include "foundation/DateText.h"
#include "network/ServerConfig.h"
#include "network/SessionGate.h"
#include "network/ShellHooks.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"
#include "network/UiComponents.h"

namespace qf::network {

namespace {

// The store page of the app.
constexpr const char* kAppStoreLink = "itms-apps://itunes.apple.com/app/id1000000000";

// Weak, because the window owns the blocker: once the view is gone, lock() gives null and a new
// one can be added.
std::weak_ptr<uikit::View>& topVision() {
  static std::weak_ptr<uikit::View> view;
  return view;
}

uikit::Color footerGrey() { return uikit::Color::rgb(189, 189, 189); }

}  // namespace

std::shared_ptr<uikit::Window> Functions::appWindow() { return shellHooks().appWindow(); }

std::shared_ptr<uikit::ViewController> Functions::rootVc() { return shellHooks().rootViewController(); }

// The controller of the selected tab. Null when the root is not a tab bar controller or the
// selected index lies past the last child, as with no tabs at all.
std::shared_ptr<uikit::ViewController> Functions::currentNav() {
  auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(rootVc());
  if (!tabs) return nullptr;
  auto children = tabs->viewControllers();
  size_t index = tabs->selectedIndex();
  return index < children.size() ? children[index] : nullptr;
}

std::string Functions::appShortVersion() { return platform::Bundle::main().shortVersion(); }

// The labels read "test 1", "test 2" and "pre-production"; any other number has no label.
std::string Functions::configName(int config) {
  switch (config) {
    case 0:
      return "[测试1]";
    case 1:
      return "[测试2]";
    case 2:
      return "[预生产]";
    default:
      return "";
  }
}

std::string Functions::configName() { return configName(serverConfig().config()); }

// Label, space, build number: configuration 0 with build 57 gives "[测试1] 57". With no label the
// result still begins with the space, and a build value that is not a string counts as empty.
std::string Functions::appVersion() {
  auto build = platform::Bundle::main().infoValue("CFBundleVersion");
  return configName() + " " + (build.is_string() ? build.get<std::string>() : std::string());
}

void Functions::gotoAppStore() { uikit::Application::shared().openURL(kAppStoreLink); }

// An expired session asks the user to log in again; any other failure shows its message, and a
// null error or an empty message shows "未知错误" (unknown error).
void Functions::errorHandle(const std::shared_ptr<ZQRNetworkErrorModel>& error) {
  if (error && error->code() == kSessionExpiredCode) {
    // Later, so that the page that reported the failure finishes its own work first.
    platform::RunLoop::main().postAfter(0.25, [] {
      // Looked up when the delay is over, not before it, so the box comes from the components
      // installed at that moment.
      auto* components = uiComponents();
      if (!components) return;
      auto box = components->makeTelInfoBox([](int index) {
        // Only the button with index 1 logs out; any other answer leaves the session alone.
        if (index != 1) return;
        sessionGate().disGesVc();
        sessionGate().logOut();
      });
      if (!box) return;
      box->configTitle("重新登录", "系统监测到您有长时间未登录\n需要重新登录一次");
      box->configShure("重新登录");
      box->show();
    });
    return;
  }
  std::string message = error ? error->message() : std::string();
  infoHandle(message.empty() ? "未知错误" : message);
}

void Functions::infoHandle(const std::string& text) {
  auto* components = uiComponents();
  auto window = appWindow();
  // The alert needs a window to appear in, so without one the text is dropped. skipInfo() has no
  // such need.
  if (components && window) components->showAlertMessage(window, text, nullptr);
}

void Functions::skipInfo(const std::string& text) {
  if (auto* components = uiComponents()) components->showMessage(text);
}

// The box shows the number as given but dials it without dashes: "12-34-56" opens "tel:123456".
// The callback holds its own copy of the number, since it runs after this function has returned.
void Functions::showMobilePad(const std::string& phone) {
  auto* components = uiComponents();
  if (!components) return;
  std::string number = phone;
  number.erase(std::remove(number.begin(), number.end(), '-'), number.end());
  auto box = components->makeTelInfoBox([number](int index) {
    if (index == 1) uikit::Application::shared().openURL("tel:" + number);
  });
  if (!box) return;
  box->configTitle("客服电话", phone);
  box->show();
}

std::shared_ptr<uikit::View> Functions::footerMarkWithTop(double y) {
  const double width = uikit::Screen::width();
  auto footer = std::make_shared<uikit::View>(uikit::Rect{0, y, width, 74});
  const auto font = uikit::Font::system(12);
  auto& bundle = platform::Bundle::main();

  auto time = std::make_shared<uikit::Label>(uikit::Rect{0, 0, width, 16});
  time->setText(bundle.localizedString("hotline_time"));
  time->textColor = footerGrey();
  time->textAlignment = uikit::TextAlignment::Center;
  time->font = font;
  footer->addSubview(time);

  auto* components = uiComponents();
  // The phone labels need the UI components; without them the footer has just the hours line.
  if (!components) return footer;
  const std::string left = bundle.localizedString("hotline_left");
  const std::string right = bundle.localizedString("hotline_right");
  const uikit::Size leftSize = uikit::TextMetrics::measure(left, font);
  const double rightWidth = uikit::TextMetrics::measure(right, font).width;
  // Centres the two labels with a gap of 35 between them. On a width of 375 with both texts 100
  // wide, x is (375 - 100 - 100 - 35) / 2 = 70, and the right label starts at 70 + 100 + 35 = 205.
  const double x = (width - leftSize.width - rightWidth - 35) / 2;
  // 16 is the height of the hours label above, 14 the space below it.
  const uikit::Rect leftFrame{x, 16 + 14, leftSize.width, leftSize.height};
  const uikit::Rect rightFrame{leftFrame.maxX() + 35, leftFrame.y(), leftSize.width, leftSize.height};
  for (auto [frame, text] : {std::pair{leftFrame, left}, std::pair{rightFrame, right}}) {
    // A tap hands the label's text to showMobilePad(), so the localized texts must be numbers that
    // can be dialled.
    auto label = components->makeMarkLabel(frame, footerGrey(), true, [](const std::string& t) { showMobilePad(t); });
    if (!label) continue;
    label->font = font;
    label->textAlignment = uikit::TextAlignment::Center;
    label->setText(text);
    footer->addSubview(label);
  }
  return footer;
}

// A 44 by 44 button, 20 below the top, flush with the chosen edge: on a width of 375 the right one
// starts at 331.
std::shared_ptr<uikit::Button> Functions::barButtonWithLeft(bool left, const std::string& iconName) {
  auto button = std::make_shared<uikit::Button>(
      uikit::Rect{left ? 0 : uikit::Screen::width() - 44, 20, 44, 44}, uikit::Button::Type::Custom);
  button->setImage(uikit::Image::named(iconName));
  return button;
}

std::shared_ptr<uikit::Image> Functions::imageWithColor(uikit::Color color, uikit::Size size) {
  return uikit::Image::solid(color, size, 1);
}

std::shared_ptr<uikit::Image> Functions::imageWithImage(const std::shared_ptr<uikit::Image>& image,
                                                        uikit::Color color) {
  return image ? image->tinted(color) : nullptr;
}

// Points the caller's pointer at a new image; the old image is not changed, so others who hold it
// see no difference.
void Functions::scaleImage(std::shared_ptr<uikit::Image>& image, uikit::Size size) {
  if (!image) return;
  // Fractions are cut off, so 20.9 becomes 20 and anything below 1 becomes 0, which leaves the
  // image as it is.
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  if (w <= 0 || h <= 0) return;
  const uikit::Bitmap source = image->bitmap();
  uikit::Bitmap target(w, h);
  // Each target pixel takes the source pixel at the same proportion, rounded down: from width 4 to
  // 2, columns 0 and 1 read source columns 0 and 2. The index stays below the source size because
  // x is below w and y below h.
  if (source.valid()) {
    // Nearest neighbour: enough for the icons this redraws.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        target.setPixel(x, y, source.pixel(x * source.width / w, y * source.height / h));
  }
  // The pointer is replaced only when an image could be made, so a failure keeps the old one.
  if (auto scaled = uikit::Image::fromBitmap(std::move(target), 1, image->name())) image = scaled;
}

std::shared_ptr<uikit::ImageView> Functions::headImgWithLoc(uikit::Point point) {
  auto view = std::make_shared<uikit::ImageView>(uikit::Rect{point.x, point.y, 67.5, 67.5});
  view->backgroundColor = uikit::Color::rgb(180, 180, 180);
  // Half the side length, which together with the clipping turns the square view into a circle.
  view->layer()->cornerRadius = 67.5 / 2;
  view->setClipsToBounds(true);
  std::string url = accountAvatarSource().avatar200();
  // Without a logged-in user the address is empty and the grey background remains.
  if (!url.empty()) view->setImageUrl(url);
  return view;
}

void Functions::configIcon(const std::shared_ptr<uikit::ImageView>& imageView) {
  if (imageView) imageView->setImage(uikit::Image::named("public_default_head"));
}

std::shared_ptr<uikit::Label> Functions::markTitleLab(const std::string& text) {
  // Starting at 16 and 32 narrower than the screen, the label has the same margin on both sides.
  auto label = std::make_shared<uikit::Label>(uikit::Rect{16, 15, uikit::Screen::width() - 32, 14.5});
  label->setText(text);
  label->font = uikit::Font::system(14);
  label->textColor = uikit::Color::rgb(51, 51, 51);
  return label;
}

std::shared_ptr<uikit::Label> Functions::titleLabelWithTopOff(double y) {
  auto label = std::make_shared<uikit::Label>(uikit::Rect{16, y, uikit::Screen::width() - 32, 25});
  label->textColor = uikit::Color::rgb(153, 153, 153);
  label->font = uikit::Font::system(12);
  return label;
}

std::shared_ptr<uikit::View> Functions::lineWithLeft(double x) {
  auto line = std::make_shared<uikit::View>(uikit::Rect{x, 24.5, 60, 1});
  line->backgroundColor = uikit::Color::rgb(189, 189, 189);
  return line;
}

// Does nothing unless `nav` is a navigation controller, so the result of currentNav() can be
// passed in even when it is null. With `shadow` false the present shadow image stays; it is not
// removed.
void Functions::changeNavBg(const std::shared_ptr<uikit::ViewController>& nav, uikit::Color color, bool shadow) {
  auto navigation = std::dynamic_pointer_cast<uikit::NavigationController>(nav);
  if (!navigation) return;
  const auto& bar = navigation->navigationBar();
  bar->setBackgroundImage(imageWithColor(color, {uikit::Screen::width(), 64}));
  if (shadow) bar->shadowImage = imageWithColor(color, {uikit::Screen::width(), 1});
}

// Lays a view over the whole screen to catch touches until removeTopVision(). Calls are not
// counted: a second one while the blocker is in the window adds nothing, and a single removal ends
// the blocking.
void Functions::addTopVision() {
  auto window = appWindow();
  if (!window) return;
  auto current = topVision().lock();
  if (current && current->superview() == window) return;
  auto blocker = std::make_shared<uikit::View>(uikit::Screen::bounds());
  blocker->tag = kTopVisionTag;
  blocker->userInteractionEnabled = true;
  window->addSubview(blocker);
  topVision() = blocker;
}

void Functions::removeTopVision() {
  // Locked before the reset, since the weak reference is the only way to the view here. With no
  // blocker present the call has no effect.
  auto blocker = topVision().lock();
  topVision().reset();
  if (blocker) blocker->removeFromSuperview();
}

// The time is written for Beijing whatever zone the device is set to, with the weekday at the end.
std::string Functions::beijingTimeStr() {
  return foundation::DateText::format(platform::RunLoop::main().wallNow(), "yyyy-MM-dd HH:mm:ss EEEE",
                          foundation::DateText::Regime::BeijingZone);
}

// Keeps only characters in the listed ranges. "中" (0x4E2D) and line breaks stay; a tab (0x09), "é"
// (0xE9) and an emoji such as 0x1F600 are dropped. Working on whole code points means that no
// character is cut in half.
std::string Functions::falterStrWithStr(std::string_view text) {
  auto allowed = [](char32_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xBE) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x80 && c <= 0x9F) || (c >= 0x2000 && c <= 0x201F) || c == '\r' || c == '\n';
  };
  std::vector<char32_t> kept;
  for (char32_t c : uikit::utf16::codePoints(text))
    if (allowed(c)) kept.push_back(c);
  return uikit::utf16::fromCodePoints(kept);
}

std::string Functions::nullClearStrWithStr(std::optional<std::string_view> text) {
  return text ? std::string(*text) : std::string();
}

// Puts a space after each full group of four characters: "1234567890" becomes "1234 5678 90". A
// full last group gets its space too, so "12345678" ends with one.
std::string Functions::bankCardNoWithStr(std::string_view text) {
  auto characters = uikit::utf16::characters(text);
  std::string out;
  size_t i = 0;
  // `i` grows by 4 only while at least 4 characters remain, so the unsigned subtraction cannot
  // wrap below zero.
  for (; characters.size() - i > 3; i += 4) {
    for (size_t k = i; k < i + 4; ++k) out += characters[k];
    out += ' ';
  }
  for (; i < characters.size(); ++i) out += characters[i];
  return out;
}

std::string Functions::phoneVersion() { return platform::Device::current().systemVersion; }

std::string Functions::iphoneType() { return iphoneType(platform::Device::current().modelIdentifier); }

// Looks for the exact identifier; one that is not in the table, such as "iPhone10,1", is returned
// unchanged, so the result is empty only for empty input.
std::string Functions::iphoneType(const std::string& machine) {
  static const std::map<std::string, std::string> kNames = {
      {"iPhone1,1", "iPhone 2G"},      {"iPhone1,2", "iPhone 3G"},      {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},       {"iPhone3,2", "iPhone 4"},       {"iPhone3,3", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},      {"iPhone5,1", "iPhone 5"},       {"iPhone5,2", "iPhone 5"},
      {"iPhone5,3", "iPhone 5c"},      {"iPhone5,4", "iPhone 5c"},      {"iPhone6,1", "iPhone 5s"},
      {"iPhone6,2", "iPhone 5s"},      {"iPhone7,1", "iPhone 6 Plus"},  {"iPhone7,2", "iPhone 6"},
      {"iPhone8,1", "iPhone 6s"},      {"iPhone8,2", "iPhone 6s Plus"}, {"iPhone8,4", "iPhone SE"},
      {"iPhone9,1", "iPhone 7"},       {"iPhone9,2", "iPhone 7 Plus"},  {"iPod1,1", "iPod Touch 1G"},
      {"iPod2,1", "iPod Touch 2G"},    {"iPod3,1", "iPod Touch 3G"},    {"iPod4,1", "iPod Touch 4G"},
      {"iPod5,1", "iPod Touch 5G"},    {"iPad1,1", "iPad 1G"},          {"iPad2,1", "iPad 2"},
      {"iPad2,2", "iPad 2"},           {"iPad2,3", "iPad 2"},           {"iPad2,4", "iPad 2"},
      {"iPad2,5", "iPad Mini 1G"},     {"iPad2,6", "iPad Mini 1G"},     {"iPad2,7", "iPad Mini 1G"},
      {"iPad3,1", "iPad 3"},           {"iPad3,2", "iPad 3"},           {"iPad3,3", "iPad 3"},
      {"iPad3,4", "iPad 4"},           {"iPad3,5", "iPad 4"},           {"iPad3,6", "iPad 4"},
      {"iPad4,1", "iPad Air"},         {"iPad4,2", "iPad Air"},         {"iPad4,3", "iPad Air"},
      {"iPad4,4", "iPad Mini 2G"},     {"iPad4,5", "iPad Mini 2G"},     {"iPad4,6", "iPad Mini 2G"},
      {"i386", "iPhone Simulator"},    {"x86_64", "iPhone Simulator"},
  };
  auto it = kNames.find(machine);
  return it == kNames.end() ? machine : it->second;
}

}  // namespace qf::network
