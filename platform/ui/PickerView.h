#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {

// Wheels of titled rows, one selected row per wheel.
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

  std::string describeContent() const override;
  std::vector<std::string> visibleTexts() const override;

 private:
  std::weak_ptr<DataSource> dataSource_;
  std::weak_ptr<Delegate> delegate_;
  std::vector<int> rows_;
  std::vector<int> selected_;
};

}  // namespace qf::uikit
