#pragma once

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

namespace qf::uikit {

// One-call label set-up and the yield texts of the product pages. The
// builders size ranges by position (the last character is the "%" sign).
// Ranges are clamped to the text; an empty text clears the label.

void setProperties(uikit::Label& label, const std::string& text, double textSize, uikit::Color textColor,
                   uikit::TextAlignment alignment, std::optional<uikit::Color> backgroundColor = uikit::Color::clear());

// The two-range text in the named face at each range's size; nothing for an empty text.
std::optional<uikit::AttributedString> createAttribuedString(const std::string& text, uikit::Color normalColor,
                                                              uikit::TextRange normalRange, double normalSize,
                                                              uikit::Color sepcialColor, uikit::TextRange specialRange,
                                                              double specialSize, const std::string& fontName = "System");
// Sets the label's attributed text to the two-range text (clears it for an empty text).
void attribuedString(uikit::Label& label, const std::string& text, uikit::Color normalColor,
                     uikit::TextRange normalRange, double normalSize, uikit::Color sepcialColor,
                     uikit::TextRange specialRange, double specialSize);

// The whole text at 49 points, every "%" at 24.
void currencyYieldAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                                   const std::string& fontName = "System");
// All but the last character at 40 points, the last at 24.
void topYieldAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                              const std::string& fontName = "System");
void topYieldAttributedString(uikit::Label& label, const std::string& text, uikit::Color normalColor,
                              uikit::TextRange normalRange, double normalSize, uikit::Color sepcialColor,
                              uikit::TextRange specialRange, double specialSize);
// Every character at 28 points.
void listYeildAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                               const std::string& fontName = "System");
void listEarnedAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                                const std::string& fontName = "System");
// All but the last character at 24 points, the last at 12.
void percentAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                             const std::string& fontName = "System");
// All but the last character at the label's font size, the last at 16.
void wearthPercentAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                                   const std::string& fontName = "System");

}  // namespace qf::uikit
