/*
 * Builds the feedback page in code, checks the text the user writes and sends it. Registration
 * ties one class name to both the layout builder and the page type. viewDidLoad loads that layout
 * with the page as owner, and the builder fills the page's view members and wires the buttons to
 * its methods. Submitting runs btnClick, whose reply ends in sucessCommit or errorCommit.
 */
#include "features/mine/ZQRFeedbackVC.h"

#include "network/Functions.h"
#include "network/ZQRNetworkClient.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/LongPressButton.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::LayoutAttribute;
using uikit::LayoutConstraint;
using uikit::LayoutRelation;
using uikit::Rect;

// The 20 points above the header's button plus its 44 points of height. viewDidLoad writes the
// same 64 into its scroll heights, so change them together.
constexpr double kHeaderHeight = 64;

std::shared_ptr<uikit::Label> feedbackLabel(Rect frame, const std::string& text, double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->setText(text);
  label->font = uikit::Font::system(size);
  label->textColor = color;
  label->textAlignment = uikit::TextAlignment::Center;
  label->numberOfLines = 0;
  return label;
}

// The title is the number itself: callPhone and callSelfPhone pass the button's current title on,
// so anything added to it here would reach showMobilePad.
std::shared_ptr<uikit::Button> hotlineButton(Rect frame, const std::string& number) {
  auto button = std::make_shared<uikit::Button>(frame);
  button->setTitle(number);
  button->setTitleColor(Color::rgb(31, 146, 249));
  button->titleLabel()->font = uikit::Font::system(14);
  return button;
}

// A header with the close button over the form (illustration, title and
// information, text, submit button, hotlines) and the thank-you view kept
// aside until a submission succeeds.
uikit::LayoutLoad buildFeedbackLayout(const std::shared_ptr<uikit::Responder>& owner) {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  auto content = std::make_shared<uikit::View>(uikit::Screen::bounds());
  content->backgroundColor = Color::rgb(243, 244, 248);

  auto header = std::make_shared<uikit::View>(Rect{0, 0, w, kHeaderHeight});
  header->backgroundColor = Color::rgb(31, 146, 249);
  auto back = std::make_shared<uikit::Button>(Rect{0, 20, 60, 44});
  back->setTitle("关闭");
  back->accessibilityIdentifier = "feedback_close";
  header->addSubview(back);
  header->addSubview(feedbackLabel({60, 20, w - 120, 44}, "意见反馈", 18, Color::white()));
  content->addSubview(header);

  auto scroll = std::make_shared<uikit::ScrollView>(Rect{0, kHeaderHeight, w, h - kHeaderHeight});
  content->addSubview(scroll);
  auto form = std::make_shared<uikit::View>(Rect{0, 0, w, h - kHeaderHeight});
  scroll->addSubview(form);
  auto image = std::make_shared<uikit::ImageView>(Rect{w / 2 - 60, 20, 120, 100}, uikit::Image::named("feedBack"));
  auto title = feedbackLabel({20, 130, w - 40, 22}, "您的意见是我们前进的动力", 16, Color::rgb(51, 51, 51));
  auto info = feedbackLabel({20, 156, w - 40, 20}, "请描述您遇到的问题或建议", 12, Color::rgb(153, 153, 153));
  auto text = std::make_shared<ui::UIPlaceHolderTextView>(Rect{16, 190, w - 32, 120});
  // No nib is loaded here, so the hook a nib loader would call is called by hand.
  text->awakeFromNib();
  auto submit = std::make_shared<ui::LongPressButton>();
  submit->setFrame(Rect{16, 330, w - 32, 44});
  submit->setTitle("提交");
  // The numbers every other page shows, from the string table.
  const auto& bundle = platform::Bundle::main();
  // Two equal columns with 16 points at the sides and between them: on a width of 320 they span 16
  // to 152 and 168 to 304.
  auto hotline = hotlineButton({16, 390, w / 2 - 24, 30}, bundle.localizedString("hotline_left"));
  auto service = hotlineButton({w / 2 + 8, 390, w / 2 - 24, 30}, bundle.localizedString("hotline_right"));
  for (const auto& v : std::vector<std::shared_ptr<uikit::View>>{image, title, info, text, submit, hotline, service})
    form->addSubview(v);

  // The constraints start with the same values as the frames above, and the page keeps three of
  // them so that viewDidLoad can change them.
  auto formHeight = LayoutConstraint::size(form, LayoutAttribute::Height, h - kHeaderHeight);
  formHeight->activate();
  auto imageTop = LayoutConstraint::make(image, LayoutAttribute::Top, LayoutRelation::Equal, form,
                                         LayoutAttribute::Top, 1, 20);
  imageTop->activate();
  auto imageHeight = LayoutConstraint::size(image, LayoutAttribute::Height, 100);
  imageHeight->activate();
  // Ties the title to the image's bottom: 20 + 100 + 10 gives the 130 of its frame, and it follows
  // when the image moves or shrinks.
  auto titleTop = LayoutConstraint::make(title, LayoutAttribute::Top, LayoutRelation::Equal, image,
                                         LayoutAttribute::Bottom, 1, 10);
  titleTop->activate();

  auto result = std::make_shared<uikit::View>(Rect{0, 0, w, h});
  result->backgroundColor = Color::rgb(243, 244, 248);
  result->addSubview(feedbackLabel({20, 200, w - 40, 30}, "感谢您的反馈！", 18, Color::rgb(51, 51, 51)));
  auto finish = std::make_shared<uikit::Button>(Rect{16, 260, w - 32, 44});
  finish->setTitle("完成");
  finish->backgroundColor = Color::rgb(31, 146, 249);
  result->addSubview(finish);

  uikit::LayoutLoad load;
  // content must stay first, because viewDidLoad takes first() as the page's content.
  load.topLevelObjects = {content, result};
  // For another kind of owner the views are still returned, but no member is filled and no button
  // acts.
  if (auto page = std::dynamic_pointer_cast<ZQRFeedbackVC>(owner)) {
    page->mScrollView = scroll;
    page->scrollHeight = formHeight;
    page->mTextView = text;
    page->mButton = submit;
    page->feedBackImageView = image;
    page->feedbackImageHight = imageHeight;
    page->imageTopConst = imageTop;
    page->labelTitle = title;
    page->labelInfor = info;
    page->viewResult = result;
    page->btnFinsh = finish;
    // The page owns the buttons and they own these actions, so a strong pointer here would form a
    // cycle that keeps the page alive.
    std::weak_ptr<ZQRFeedbackVC> weak = page;
    auto close = [weak](uikit::Control&) {
      if (auto p = weak.lock()) p->backVC();
    };
    back->addAction(close, uikit::TouchUpInside);
    finish->addAction(close, uikit::TouchUpInside);
    submit->addAction(
        [weak](uikit::Control&) {
          if (auto p = weak.lock()) p->btnClick();
        },
        uikit::TouchUpInside);
    hotline->addAction(
        [weak](uikit::Control& c) {
          if (auto p = weak.lock()) p->callPhone(static_cast<uikit::Button&>(c));
        },
        uikit::TouchUpInside);
    service->addAction(
        [weak](uikit::Control& c) {
          if (auto p = weak.lock()) p->callSelfPhone(static_cast<uikit::Button&>(c));
        },
        uikit::TouchUpInside);
  }
  return load;
}

// Exists for its initialiser, which runs registerPage during static initialisation, so the page
// can be made by name without an explicit call.
[[maybe_unused]] const bool registeredZQRFeedbackVC = [] {
  ZQRFeedbackVC::registerPage();
  return true;
}();

}  // namespace

void ZQRFeedbackVC::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildFeedbackLayout);
  platform::ClassRegistry::shared().registerType<ZQRFeedbackVC, uikit::ViewController>(kClassName,
                                                                                       "ZQRBaseViewController");
}

void ZQRFeedbackVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // Loading fills the view members, so it has to come before the code below that uses them. The
  // null tests there cover a layout that did not fill them.
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  content_ = load.first();
  if (content_) {
    content_->setFrame(view()->bounds());
    view()->addSubview(content_);
  }
  hideNavBar();
  const double screenHeight = uikit::Screen::height();
  if (mScrollView) mScrollView->contentInset = {};
  if (scrollHeight) scrollHeight->setConstant(screenHeight - 64);
  // The content is exactly as tall as the scroll view, which starts below the 64 point header.
  if (mScrollView) mScrollView->setContentSize({uikit::Screen::width(), screenHeight - 64});
  if (mButton) {
    uikit::setLayerCornerRadius(*mButton, 6);
    mButton->setEnabled(true);
    mButton->backgroundColor = Color::rgb(31, 146, 249);
  }
  if (mTextView) {
    mTextView->setPlaceholderColor(Color::rgb(212, 215, 218));
    mTextView->setDelegate(std::static_pointer_cast<uikit::TextView::Delegate>(self()));
  }
  configNavTitle("意见反馈");
  // The smallest screen has no room for the information text.
  if (screenHeight == 480) {
    // The title now begins at 80 + 64 + 10 = 154 and is 22 high, so it would run into the
    // information text at 156.
    if (imageTopConst) imageTopConst->setConstant(80);
    if (labelInfor) labelInfor->removeFromSuperview();
    if (labelTitle) labelTitle->hidden = false;
    if (feedbackImageHight) feedbackImageHight->setConstant(64);
    if (feedBackImageView) feedBackImageView->setImage(uikit::Image::named("feedBackiPhone4"));
  }
}

void ZQRFeedbackVC::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  // Layout can run many times, so the text is set only while there is none.
  if (mTextView && mTextView->placeholder().empty()) mTextView->setPlaceholder(kPlaceholder);
}

// Returning false refuses the edit. A line break ends editing instead of being typed, and an empty
// replacement, which is a deletion, passes even at the limit so that a full text can be shortened.
bool ZQRFeedbackVC::shouldChangeText(uikit::TextView& textView, uikit::TextRange, const std::string& replacement) {
  if (replacement == "\n") {
    textView.resignFirstResponder();
    return false;
  }
  if (uikit::utf16::length(textView.text()) >= kMaximumLength && !replacement.empty()) {
    network::Functions::infoHandle(kTooLongMessage);
    return false;
  }
  return true;
}

void ZQRFeedbackVC::textViewDidEndEditing(uikit::TextView&) {
  auto scroll = mScrollView;
  if (!scroll) return;
  // The lambda holds its own pointer to the scroll view, so it needs nothing from the page.
  uikit::ViewAnimation::animate(0.2, [scroll] { scroll->setContentOffset({0, 0}); });
}

// Sends the text once its length fits; the page then waits for the reply, which picks one of the
// two commit methods.
void ZQRFeedbackVC::btnClick() {
  if (!mTextView || !mButton) return;
  const std::string text = mTextView->text();
  const size_t length = uikit::utf16::length(text);
  // The upper bound is tested here too, since shouldChangeText measures the text before an edit:
  // 140 units plus a paste of 20 gives 160, which stops here. Exactly 15 and exactly 150 pass.
  if (length < kMinimumLength || length > kMaximumLength) {
    network::Functions::infoHandle(kLengthMessage);
    return;
  }
  // Placed after the length test, so a refused text is not counted as a submission.
  shell::ZQRStatistic::zqr_clickName("IdMineFeedbackCommitClick", std::nullopt);
  mTextView->resignFirstResponder();
  // Runs until sucessCommit or errorCommit calls removeAnimation, so every outcome of the request
  // has to reach one of them.
  mButton->requestAnimation();
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(view());
  std::weak_ptr<ZQRFeedbackVC> weak = self();
  network::ZQRNetworkClient::contentFeedbackWith(text, presenter, [weak](bool success, const auto&) {
    // The page may be closed before the reply arrives; the reply is then dropped.
    auto page = weak.lock();
    if (!page) return;
    if (success) {
      page->sucessCommit();
    } else {
      page->errorCommit();
    }
  });
}

// Takes the form away and adds the result view after content_, so it lies on top. Its button
// closes the page through backVC, like the one in the header.
void ZQRFeedbackVC::sucessCommit() {
  if (mScrollView) mScrollView->removeFromSuperview();
  if (viewResult) {
    viewResult->setFrame(view()->frame());
    if (btnFinsh) uikit::setLayerCornerRadius(*btnFinsh, 6);
    view()->addSubview(viewResult);
  }
  if (mButton) mButton->removeAnimation();
}

// Leaves the text view alone, so what the user wrote is still there for another try.
void ZQRFeedbackVC::errorCommit() {
  if (!mButton) return;
  mButton->removeAnimation();
  mButton->setTitle("提交");
}

void ZQRFeedbackVC::callPhone(uikit::Button& button) { network::Functions::showMobilePad(button.currentTitle()); }

void ZQRFeedbackVC::callSelfPhone(uikit::Button& button) { network::Functions::showMobilePad(button.currentTitle()); }

void ZQRFeedbackVC::backVC() { dismiss(true); }

}  // namespace qf::mine
