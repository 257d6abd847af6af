#pragma once

#include "platform/ui/View.h"

namespace qf::uikit {

// Tag of the bottom hairline.
inline constexpr int64_t kBottomLineTag = 1111;

// Clips and rounds; a radius of 0 or below gives 0.
void makeCorner(uikit::View& v, double radius);
void makeRound(uikit::View& v);
void makeRoundHeight(uikit::View& v);
double layerCornerRadius(const uikit::View& v);
void setLayerCornerRadius(uikit::View& v, double radius);
double layerBorderWidth(const uikit::View& v);
// Only a width above 0 changes the border.
void setLayerBorderWidth(uikit::View& v, double width);
uikit::Color layerBorderColor(const uikit::View& v);
void setLayerBorderColor(uikit::View& v, uikit::Color color);
// A top-to-bottom gradient layer below every other sublayer, over the view's frame.
void graduaBeganColor(uikit::View& v, uikit::Color begin, uikit::Color end);
// 0.5-point hairlines of RGB 219, 219, 219.
void addTop(uikit::View& v);
void addBotom(uikit::View& v);
void addBotomWithOff(uikit::View& v, double offset);
void removeBotom(uikit::View& v);

}  // namespace qf::uikit
