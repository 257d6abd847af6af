/*
 * Builds the help popup in code, as a layout registered by name. loadView loads that layout with
 * the controller as owner, which fills the weak outlets, and viewDidLoad then puts the stored
 * texts and the hotline line into them. The texts therefore have to be stored before the view
 * loads. Taps on the number parts come back through the link's delegate call, and the close button
 * ends in closedBtnclick.
 */
#include "ui/ZQRHelpViewController.h"

#include <mutex>

#include "network/Functions.h"
#include "network/SessionGate.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/VisualEffectView.h"

namespace qf::ui {
namespace {

const uikit::Color kHotlineColor = uikit::Color::rgb(33, 143, 255);

// Builds a dimmed full-screen root with a white box, 320 high and vertically centred. The outlets
// and the close action are set only when the owner is a help page; the named connections are made
// for any owner.
uikit::LayoutLoad buildHelpLayout(const std::shared_ptr<uikit::Responder>& owner) {
  const double width = uikit::Screen::width(), height = uikit::Screen::height();
  auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
  root->backgroundColor = uikit::Color::black(0.4);
  auto main = std::make_shared<uikit::View>(uikit::Rect{15, height / 2 - 160, width - 30, 320});
  main->backgroundColor = uikit::Color::white();
  main->layer()->cornerRadius = 5;
  main->setClipsToBounds(true);
  root->addSubview(main);
  const double inner = main->frame().width();
  auto title = std::make_shared<uikit::Label>(uikit::Rect{14, 20, inner - 28, 24});
  title->font = uikit::Font::system(18);
  title->textColor = uikit::Color::rgb(51, 51, 51);
  title->textAlignment = uikit::TextAlignment::Center;
  main->addSubview(title);
  auto content = std::make_shared<uikit::Label>(uikit::Rect{14, 60, inner - 28, 180});
  content->font = uikit::Font::system(14);
  content->textColor = uikit::Color::rgb(102, 102, 102);
  content->numberOfLines = 0;
  main->addSubview(content);
  auto link = ZQRSImplifyTextLink::initWithFrame({14, 256, inner - 28, 40});
  link->font = uikit::Font::system(14);
  main->addSubview(link);
  auto close = std::make_shared<uikit::Button>(uikit::Rect{inner - 44, 0, 44, 44});
  close->setImage(uikit::Image::named("popup_close_normal"));
  close->accessibilityIdentifier = ZQRHelpViewController::kCloseButtonId;
  close->accessibilityLabel = "关闭";
  main->addSubview(close);

  if (auto page = std::dynamic_pointer_cast<ZQRHelpViewController>(owner)) {
    // Held weakly, because the button sits in the page's own view and would otherwise keep the
    // page alive.
    std::weak_ptr<ZQRHelpViewController> weak = page;
    close->addAction(
        [weak](uikit::Control&) {
          if (auto p = weak.lock()) p->closedBtnclick();
        },
        uikit::TouchUpInside);
    page->mainView = main;
    page->titleLable = title;
    page->contentLable = content;
    page->linkLable = link;
  }
  uikit::LayoutLoad load;
  load.topLevelObjects = {root};
  load.connect("view", root);
  load.connect("mainView", main);
  load.connect("titleLable", title);
  load.connect("contentLable", content);
  load.connect("linkLable", link);
  return load;
}

// Reads the leading number, so "10.3.1" gives 10. Text without one, or with one too large, makes
// stoi throw and counts as version 0.
int majorVersion(const std::string& version) {
  try {
    return std::stoi(version);
  } catch (...) {
    return 0;
  }
}

// Formats a range as text, so 7 and 4 give "{7, 4}".
std::string rangeText(size_t location, size_t length) {
  return "{" + std::to_string(location) + ", " + std::to_string(length) + "}";
}

}  // namespace

void ZQRHelpViewController::registerLayout() {
  static std::once_flag once;
  // Registers just once, so loadView can call this for each page.
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildHelpLayout); });
}

std::shared_ptr<ZQRHelpViewController> ZQRHelpViewController::showViewTitle(
    const std::string& title, const std::string& content, const std::shared_ptr<uikit::ViewController>& from) {
  auto page = std::make_shared<ZQRHelpViewController>();
  // Over full screen, the page beneath stays visible through the dimmed root.
  page->modalPresentationStyle = uikit::ModalPresentationStyle::OverFullScreen;
  // Comes before presenting, since viewDidLoad reads the texts. Without a presenter the page is
  // returned unshown, for the caller to present.
  page->showViewTitle(title, content);
  if (from) from->present(page, true);
  return page;
}

void ZQRHelpViewController::loadView() {
  registerLayout();
  auto root = uikit::LayoutResources::load(kLayoutName, sharedController()).first();
  // Without a root view from the layout, the base class supplies the view; the outlets may then be
  // empty, which is why viewDidLoad locks each one before use.
  if (!root) return ViewController::loadView();
  setView(root);
}

void ZQRHelpViewController::viewDidLoad() {
  if (auto title = titleLable.lock()) title->setText(title_);
  if (auto content = contentLable.lock()) {
    uikit::TextAttributes look;
    look.font = content->font;
    look.color = content->textColor;
    look.custom["lineSpacing"] = "5";
    content->setAttributedText(uikit::AttributedString(content_, look));
  }
  if (auto link = linkLable.lock()) {
    // Matches the link's frame: 15 on either side of the box plus 14 on either side within it make
    // 58.
    link->width = uikit::Screen::width() - 58;
    auto& bundle = platform::Bundle::main();
    const std::string left = bundle.localizedString("hotline_left");
    const std::string right = bundle.localizedString("hotline_right");
    const std::string prefix = "理财客服热线：";
    const std::string line = prefix + left + "  " + right;
    uikit::TextAttributes look;
    look.font = link->font;
    look.color = kHotlineColor;
    link->hightlightColor = kHotlineColor;
    link->delegate = std::static_pointer_cast<ZQRHelpViewController>(sharedController());
    // Ranges count UTF-16 units, not bytes. The prefix is 7 units long, so a left part of 4 gives
    // {7, 4}; with the two spaces between, the right part starts at 7 + 4 + 2 = 13. An empty part
    // gets no range.
    const size_t leftAt = uikit::utf16::length(prefix), leftLength = uikit::utf16::length(left);
    const size_t rightAt = leftAt + leftLength + 2;
    std::vector<std::string> ranges;
    if (leftLength) ranges.push_back(rangeText(leftAt, leftLength));
    if (!right.empty()) ranges.push_back(rangeText(rightAt, uikit::utf16::length(right)));
    link->matchAttributedString(uikit::AttributedString(line, look), ranges);
  }
  network::sessionGate().addHashVc(sharedController());
}

// Only stores the texts; once viewDidLoad has run, a call no longer changes what is shown.
void ZQRHelpViewController::showViewTitle(const std::string& title, const std::string& content) {
  title_ = title;
  content_ = content;
}

void ZQRHelpViewController::closedBtnclick() {
  std::weak_ptr<ZQRHelpViewController> weak = std::static_pointer_cast<ZQRHelpViewController>(sharedController());
  // disBlock runs in the dismissal's completion, and only if the page still exists then. It is
  // copied first, so it may replace or clear the member while running.
  dismiss(true, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto block = self->disBlock) block();
  });
}

void ZQRHelpViewController::coreLabel(ZQRSImplifyTextLink&, const std::string& linkStr, uikit::TextRange) {
  network::Functions::showMobilePad(linkStr);
}

void ZQRHelpViewController::upToolbar() {
  // An existing blur view makes a second call do nothing, so blurs do not stack up. "7.1" reads as
  // 7 and stops here, "8.0" goes on.
  if (blurEffectView || majorVersion(platform::Device::current().systemVersion) < 8) return;
  view()->backgroundColor = uikit::Color::clear();
  blurEffectView = std::make_shared<uikit::VisualEffectView>(uikit::VisualEffectView::Style::Light,
                                                             uikit::Screen::bounds());
  blurEffectView->backgroundColor = uikit::Color::clear();
  // Index 0 puts the blur behind the white box; the root's dimming was cleared above so that it
  // does not tint the blur.
  view()->insertSubview(blurEffectView, 0);
}

}  // namespace qf::ui
