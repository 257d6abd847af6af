/*
 * Builds and runs a small form that opens a typed address as a banner click. Registration at load
 * ties the class name to both the page type and its layout, and viewDidLoad then loads that layout
 * and wires the controls. Typing updates temporaryStr, while a switch rebuilds the field's text
 * from it. The open button reads the field itself, so it opens what is shown there.
 */
#include "web/ZQRTestHTMLVC.h"

#include <nlohmann/json.hpp>

#include "features/home/client/ZQRBannerItemModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "shell/routing/ZQRBannerClickHandler.h"

namespace qf::web {
namespace {

using uikit::Rect;

// The address field, the two variable switches under it and the open button.
uikit::LayoutLoad buildTestHtmlLayout(const std::shared_ptr<uikit::Responder>& owner) {
  // Each control is inset by 16 on both sides, hence width - 32. The rows follow from the heights:
  // the field ends at 84 + 40 = 124, and the first switch starts 16 below, at 140.
  const double width = uikit::Screen::width();
  auto content = std::make_shared<uikit::View>(uikit::Screen::bounds());
  content->backgroundColor = uikit::Color::rgb(243, 244, 248);
  auto field = std::make_shared<uikit::TextField>(Rect{16, 84, width - 32, 40});
  field->borderStyle = uikit::TextField::BorderStyle::RoundedRect;
  field->keyboardType = uikit::KeyboardType::URL;
  field->placeholder = "输入网址";
  auto token = std::make_shared<uikit::SegmentedControl>(std::vector<std::string>{"带token", "不带token"},
                                                         Rect{16, 140, width - 32, 32});
  auto userId = std::make_shared<uikit::SegmentedControl>(std::vector<std::string>{"带quorUserId", "不带quorUserId"},
                                                          Rect{16, 188, width - 32, 32});
  auto open = std::make_shared<uikit::Button>(Rect{16, 244, width - 32, 44});
  open->setTitle("打开");
  open->backgroundColor = uikit::Color::rgb(37, 145, 255);
  for (const auto& view : std::vector<std::shared_ptr<uikit::View>>{field, token, userId, open}) {
    content->addSubview(view);
  }
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(content);
  load.connect("addressTextField", field);
  load.connect("tokenSegmentController", token);
  load.connect("userIdSegmentController", userId);
  load.connect("testBtn", open);
  // An owner of another type still gets the layout, but has no fields to fill. The page holds the
  // controls weakly, so the content view must stay alive to keep them.
  if (auto page = std::dynamic_pointer_cast<ZQRTestHTMLVC>(owner)) {
    page->addressTextField = field;
    page->tokenSegmentController = token;
    page->userIdSegmentController = userId;
    page->testBtn = open;
  }
  return load;
}

// The flag exists only so that its initialiser runs; nothing here reads it.
[[maybe_unused]] const bool registeredZQRTestHTMLVC = [] {
  ZQRTestHTMLVC::registerPage();
  return true;
}();

}  // namespace

void ZQRTestHTMLVC::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildTestHtmlLayout);
  platform::ClassRegistry::shared().registerType<ZQRTestHTMLVC, uikit::ViewController>(kClassName,
                                                                                       "ZQRBaseViewController");
}

void ZQRTestHTMLVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle(kTitle);
  // This has to come before the controls are wired: building the layout with this page as owner is
  // what fills the weak fields locked below.
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  if (auto content = load.first()) {
    content->setFrame(view()->bounds());
    view()->addSubview(content);
  }
  auto self = std::static_pointer_cast<ZQRTestHTMLVC>(sharedController());
  // The controls belong to the page's view, so handlers that held the page strongly would form a
  // cycle and keep it alive.
  std::weak_ptr<ZQRTestHTMLVC> weak = self;
  if (auto field = addressTextField.lock()) {
    field->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self));
    field->setText(kInitialAddress);
    field->addAction(
        [weak](uikit::Control& control) {
          if (auto page = weak.lock()) page->textFieldDidChange(static_cast<uikit::TextField&>(control));
        },
        uikit::EditingChanged);
  }
  // Gives the switches a base to append to when one is used before anything has been typed.
  temporaryStr = kInitialAddress;
  originalUrlString = kInitialAddress;
  if (auto token = tokenSegmentController.lock()) {
    // Both switches start on "leave out", which matches the bare initial address in the field.
    token->setSelectedSegmentIndex(kLeaveOut);
    token->addAction(
        [weak](uikit::Control& control) {
          if (auto page = weak.lock()) page->didClickTokenSegmentControll(static_cast<uikit::SegmentedControl&>(control));
        },
        uikit::ValueChanged);
  }
  if (auto userId = userIdSegmentController.lock()) {
    userId->setSelectedSegmentIndex(kLeaveOut);
    userId->addAction(
        [weak](uikit::Control& control) {
          if (auto page = weak.lock())
            page->didClickUserIdSegmentControll(static_cast<uikit::SegmentedControl&>(control));
        },
        uikit::ValueChanged);
  }
  if (auto open = testBtn.lock()) {
    open->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->didClickTestBtn();
        },
        uikit::TouchUpInside);
  }
}

void ZQRTestHTMLVC::touchesBegan(const std::vector<uikit::Touch>&) { view()->endEditing(true); }

void ZQRTestHTMLVC::textFieldDidChange(uikit::TextField& field) { temporaryStr = field.text(); }

void ZQRTestHTMLVC::didClickTokenSegmentControll(uikit::SegmentedControl&) { showAddressWithVariables(); }

void ZQRTestHTMLVC::didClickUserIdSegmentControll(uikit::SegmentedControl&) { showAddressWithVariables(); }

// Both switches share this, since the text depends on the two together. It needs all three
// controls and does nothing if one is gone.
void ZQRTestHTMLVC::showAddressWithVariables() {
  auto field = addressTextField.lock();
  auto token = tokenSegmentController.lock();
  auto userId = userIdSegmentController.lock();
  if (!field || !token || !userId) return;
  const bool withToken = token->selectedSegmentIndex() == kAppend;
  const bool withUserId = userId->selectedSegmentIndex() == kAppend;
  // Starting from temporaryStr rather than the field keeps repeated switching from piling up
  // variables. With "html5_test" and both on, the field reads
  // "html5_test?token={{token}}&quorUserId={{quorUserId}}"; with both off it is "html5_test"
  // again.
  std::string address = temporaryStr;
  if (withToken && withUserId) {
    address += "?token=" + tokenStr + "&quorUserId=" + userIdStr;
  } else if (withToken) {
    address += "?token=" + tokenStr;
  } else if (withUserId) {
    address += "?quorUserId=" + userIdStr;
  }
  field->setText(address);
}

void ZQRTestHTMLVC::didClickTestBtn() { postWebVcWithAppUrl(); }

void ZQRTestHTMLVC::postWebVcWithAppUrl() {
  auto field = addressTextField.lock();
  // The field is read instead of temporaryStr because only the field carries the appended
  // variables. Without a field the address is empty, and the click is still handed on.
  originalUrlString = field ? field->text() : "";
  auto item = std::make_shared<home::ZQRBannerItemModel>();
  // The nested braces make a JSON object with two keys, the form in which the banner model takes
  // its data.
  item->initWithDictionary(nlohmann::json{{"httpUrl", originalUrlString}, {"require", "login"}});
  std::make_shared<shell::ZQRBannerClickHandler>()->handleClick(item, navigationController());
}

}  // namespace qf::web
