#pragma once

#include <memory>

#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace qf::ui {

// The small white spinner of a busy ZQRButton: an open arc that turns.
class CicleView : public uikit::View {
 public:
  explicit CicleView(uikit::Rect frame = {});
  std::string className() const override { return "CicleView"; }

  std::shared_ptr<uikit::ShapeLayer> intitCicleLayer();
  // Restarts the endless turn of the layer (0.3 s a turn).
  static void rotation(uikit::Layer& layer);
};

}  // namespace qf::ui
