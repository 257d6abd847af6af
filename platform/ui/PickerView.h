#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {

// Wheels of titled rows, one selected row per wheel: the row in the
// selection band across the picker's middle. The wheels stand side by side
// at their widths, centred. A vertical drag on a wheel turns it: when the
// finger lifts, the row then under the band (kept within the rows there
// are) becomes the wheel's row, and the delegate hears of it if it changed.
// A tap on a row above or below the band turns that row into it. The picker
// keeps every touch on it: none reaches the views behind or holding it.
class PickerView : public View {
 public:
  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual int numberOfComponents(PickerView&) { return 1; }
    virtual int numberOfRows(PickerView&, int component) = 0;
  };
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual std::string titleForRow(PickerView&, int row, int component) { return {}; }
    virtual void didSelectRow(PickerView&, int row, int component) {}
    virtual double rowHeight(PickerView&, int component) { return kDefaultRowHeight; }
    // A column's width; by default the wheels share the picker's width.
    virtual double widthForComponent(PickerView& picker, int component);
    // A view shown for the row in place of its title; none keeps the title.
    // A label's text is what the row shows.
    virtual std::shared_ptr<View> viewForRow(PickerView&, int row, int component) { return nullptr; }
  };
  static constexpr double kDefaultRowHeight = 32;

  explicit PickerView(Rect frame = {}) : View(frame) {}
  std::string className() const override { return "PickerView"; }

  void setDataSource(std::weak_ptr<DataSource> d) { dataSource_ = std::move(d); }
  void setDelegate(std::weak_ptr<Delegate> d) { delegate_ = std::move(d); }
  int numberOfComponents() const { return static_cast<int>(selected_.size()); }
  int numberOfRows(int component) const;
  void reloadAllComponents();
  void reloadComponent(int component) { reloadAllComponents(); }
  // Clamped to the rows there are; tells no one.
  void selectRow(int row, int component, bool animated = false);
  // -1 for an empty wheel.
  int selectedRow(int component) const;
  std::string titleFor(int row, int component);
  double rowHeight(int component);
  double widthForComponent(int component);
  std::shared_ptr<View> viewFor(int row, int component);
  // What the row shows: the text of the label the delegate gives for it,
  // else its title.
  std::string shownTitleFor(int row, int component);
  // What turning the wheel to the row does: select it and tell the delegate.
  bool userSelectRow(int row, int component);

  // Where the wheel stands, in the picker's coordinates (its whole height).
  Rect frameOfComponent(int component);
  // The rows the wheel shows, top down: the one in the band and those
  // around it whose middles lie inside the picker.
  std::vector<int> rowsNearBand(int component);
  // Where the row shows now, in the picker's coordinates; none when it is
  // not near the band.
  std::optional<Point> pointOfRow(int row, int component);
  // Whether a finger lands at a point of the picker: the screen driver's
  // answer, which knows what lies off the screen or over the picker.
  using Reachable = std::function<bool(Point)>;
  // The rows near the band whose middles a finger reaches, top down.
  std::vector<int> rowsReached(int component, const Reachable& reachable);

  void touchesBegan(const std::vector<Touch>& touches) override;
  void touchesMoved(const std::vector<Touch>& touches) override;
  void touchesEnded(const std::vector<Touch>& touches) override;
  void touchesCancelled(const std::vector<Touch>& touches) override;

  std::string describeContent() const override;
  // The selected rows, then the other rows near the band.
  std::vector<std::string> visibleTexts() const override;
  // The middle of a row near the band showing the text (a tap there turns
  // the wheel to it).
  std::optional<Point> pointOfText(const std::string& text) const override;
  // The same, of the rows a finger reaches only: the wheels' selected rows
  // stay in the description, as what the picker holds.
  std::string describeContent(const Reachable& reachable) const;
  std::vector<std::string> visibleTexts(const Reachable& reachable) const;
  std::optional<Point> pointOfText(const std::string& text, const Reachable& reachable) const;

 private:
  // A finger on the picker: the wheel it landed on (-1 for none) and
  // whether it has moved far enough to turn it.
  struct Turn {
    int component = -1;
    Point start;
    bool dragging = false;
  };
  int componentAt(Point p);
  std::optional<Turn> turn_;
  std::weak_ptr<DataSource> dataSource_;
  std::weak_ptr<Delegate> delegate_;
  std::vector<int> rows_;
  std::vector<int> selected_;
};

}  // namespace qf::uikit
