/*
 * Feeds one percentage to a ring gauge and, if it has been asked for, to a label; both are created
 * lazily.
 */
#include "ui/ZQRLoadingVIew.h"

#include <regex>

#include "platform/ui/Label.h"
#include "ui/ZQRProgressView.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::ui {
namespace {

// Anything below this, negative values included, is shown as exactly zero.
constexpr double kZero = 0.0001;

}  // namespace

std::shared_ptr<ZQRProgressView> ZQRLoadingVIew::progressView() {
  if (!progressView_) {
    progressView_ = std::make_shared<ZQRProgressView>(bounds());
    progressView_->setCenter({bounds().width() / 2, bounds().height() / 2});
    addSubview(progressView_);
  }
  return progressView_;
}

std::shared_ptr<uikit::Label> ZQRLoadingVIew::showLablePro() {
  if (!label_) {
    label_ = std::make_shared<uikit::Label>(bounds());
    label_->font = uikit::Font::system(24);
    label_->textColor = uikit::Color::rgb(244, 93, 74);
    label_->textAlignment = uikit::TextAlignment::Center;
    label_->hidden = true;
  }
  return label_;
}

void ZQRLoadingVIew::showLoadingViewWithPercentage(double percentage) {
  const bool zero = percentage < kZero;
  progressView()->setProgress(zero ? 0.0f : static_cast<float>(percentage));
  // Does not create the label: one never read through showLablePro is skipped. Above zero its text
  // stays as the owner set it and is only passed on for styling.
  if (!label_) return;
  if (zero) label_->setText("0%");
  uikit::percentAttributedString(*label_, label_->text(), label_->textColor);
}

std::string ZQRLoadingVIew::getFromatePercentage(const std::string& text) {
  static const std::regex number(R"(-?\d+(\.\d+)?)");
  // The whole text must be a number, so "12.50%" comes back as it is.
  if (!std::regex_match(text, number)) return text;
  // Tested before the single zero, otherwise "12.00" would end as "12.0".
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, ".00") == 0) return text.substr(0, text.size() - 3);
  // Only a fraction may lose a final zero: "10" is ten.
  if (text.find('.') != std::string::npos && text.back() == '0') return text.substr(0, text.size() - 1);
  return text;
}

}  // namespace qf::ui
