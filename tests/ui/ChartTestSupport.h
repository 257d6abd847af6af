/*
 * Flattens a view's labels, a layer's sublayers of one type and a path's points into vectors that
 * tests can compare with a single equality. The two tree readers look at direct children only, in
 * their stored order, so a nested container has to be passed in itself.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace qf::ui::test {

// Reading what a chart put on screen.

inline std::vector<std::shared_ptr<uikit::Label>> labelsIn(const uikit::View& view) {
  std::vector<std::shared_ptr<uikit::Label>> out;
  for (const auto& v : view.subviews())
    if (auto l = std::dynamic_pointer_cast<uikit::Label>(v)) out.push_back(l);
  return out;
}

inline std::vector<std::string> textsOf(const std::vector<std::shared_ptr<uikit::Label>>& labels) {
  std::vector<std::string> out;
  for (const auto& l : labels) out.push_back(l->text());
  return out;
}

template <class L>
std::vector<std::shared_ptr<L>> sublayersOf(const uikit::Layer& layer) {
  std::vector<std::shared_ptr<L>> out;
  for (const auto& s : layer.sublayers())
    if (auto l = std::dynamic_pointer_cast<L>(s)) out.push_back(l);
  return out;
}

// A path of moves and lines written as points: a move starts a new run.
inline std::vector<std::vector<uikit::Point>> runsOf(const uikit::BezierPath& path) {
  std::vector<std::vector<uikit::Point>> runs;
  for (const auto& e : path.elements()) {
    // A line with no move before it also opens a run, since back() on an empty vector is
    // undefined. Arcs, curves and closes add no point.
    if (e.kind == uikit::PathElement::Kind::MoveTo || runs.empty()) runs.emplace_back();
    if (e.kind == uikit::PathElement::Kind::MoveTo || e.kind == uikit::PathElement::Kind::LineTo)
      runs.back().push_back(e.point);
  }
  return runs;
}

using PathRun = std::vector<uikit::Point>;

}  // namespace qf::ui::test
