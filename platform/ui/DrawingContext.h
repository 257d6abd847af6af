#pragma once

#include <string>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// A drawing target that keeps what was drawn instead of pixels. Path
// operations build the current path; fill and stroke record it with the
// current state and start a new path, as a graphics context does.
class DrawingContext {
 public:
  struct State {
    Color fillColor = Color::black();
    Color strokeColor = Color::black();
    double lineWidth = 1;
    LineCap lineCap = LineCap::Butt;
    LineJoin lineJoin = LineJoin::Miter;
    std::vector<double> dash;
    double dashPhase = 0;
    friend bool operator==(const State&, const State&) = default;
  };

  struct Operation {
    enum class Kind { Fill, Stroke, FillRect, DrawText, DrawImage };
    Kind kind = Kind::Fill;
    std::vector<PathElement> path;  // Fill / Stroke
    State state;
    Rect rect;            // FillRect / DrawText / DrawImage
    std::string text;     // DrawText: the text; DrawImage: the image's name
    Font font;            // DrawText
  };

  explicit DrawingContext(Rect bounds = {}) : bounds_(bounds) {}

  Rect bounds() const { return bounds_; }

  void moveTo(Point p);
  void lineTo(Point p);
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  // Tangent arc from the current point towards `corner`, ending towards `end`.
  void addArcToPoint(Point corner, Point end, double radius);
  void addEllipse(const Rect& r);
  void addRect(const Rect& r);
  void addPath(const BezierPath& path);
  void closePath();
  // Drops the current path without painting it.
  void beginPath() { path_.clear(); }
  const std::vector<PathElement>& currentPath() const { return path_; }

  void setFillColor(Color c) { state_.fillColor = c; }
  void setStrokeColor(Color c) { state_.strokeColor = c; }
  void setLineWidth(double w) { state_.lineWidth = w; }
  void setLineCap(LineCap c) { state_.lineCap = c; }
  void setLineJoin(LineJoin j) { state_.lineJoin = j; }
  void setLineDash(std::vector<double> lengths, double phase = 0) {
    state_.dash = std::move(lengths);
    state_.dashPhase = phase;
  }
  const State& state() const { return state_; }
  void saveState() { saved_.push_back(state_); }
  void restoreState() {
    if (!saved_.empty()) {
      state_ = saved_.back();
      saved_.pop_back();
    }
  }

  void fillPath();
  void strokePath();
  void fillRect(const Rect& r);
  void drawText(const std::string& text, const Rect& r, const Font& font);
  void drawImage(const std::string& imageName, const Rect& r);

  const std::vector<Operation>& operations() const { return ops_; }
  void clear() {
    ops_.clear();
    path_.clear();
  }

 private:
  void pushPath(PathElement e);
  void paintPath(Operation::Kind kind);
  Rect bounds_;
  State state_;
  std::vector<State> saved_;
  std::vector<PathElement> path_;
  std::vector<Operation> ops_;
};

}  // namespace qf::uikit
