#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace qf::ui {

// Small builders the charts share.

// A plain view used as a grid line or an axis.
std::shared_ptr<uikit::View> lineView(uikit::Rect frame, uikit::Color color);
// A filled layer used as a grid line, tick or axis.
std::shared_ptr<uikit::Layer> lineLayer(uikit::Rect frame, uikit::Color color);
// An unfilled stroked shape layer over the frame.
std::shared_ptr<uikit::ShapeLayer> strokeLayer(uikit::Rect frame, uikit::Color stroke, double lineWidth);
// Drops the layer's animations and draws its stroke in from 0 to 1.
void addStrokeEndAnimation(uikit::Layer& layer, double duration);

}  // namespace qf::ui
