#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qf::uikit {
class TextField;
class View;
}  // namespace qf::uikit

namespace qf::session {

// A 50-point form row of the card and certification pages: an animated
// title over one text field, with a validation kind and an optional SMS-code
// button. The rows live above this folder; the launcher installs their maker,
// and without one no row is made.
class CardInputRow {
 public:
  static constexpr double kHeight = 50;
  enum LimitKind { kNone = 0, kCardNumber = 1, kPhone = 2, kIdNumber = 3 };

  virtual ~CardInputRow() = default;

  virtual std::shared_ptr<uikit::View> rowView() = 0;
  virtual std::shared_ptr<uikit::TextField> filed() = 0;
  // The title (shown above the text once there is text) and the placeholder.
  virtual void setTitle(const std::string& title, const std::string& placeholder) = 0;
  virtual void setLimitKind(int kind) = 0;
  virtual void addLine() = 0;
  virtual void removeLine() = 0;
  // NO makes the field read-only.
  virtual void setInPutState(bool enabled) = 0;
  virtual bool hasText() const = 0;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  // YES when the row is not acceptable; a bad ID or phone shows its hint.
  virtual bool formatHandle() = 0;
  // Adds the SMS-code button (bank-card kind) that sends to the given phone.
  virtual void configRightBtnWithPhoneBlock(std::function<std::string()> phone) = 0;

  using Factory = std::function<std::shared_ptr<CardInputRow>(double y)>;
  static void setFactory(Factory factory);
  // A row at y, or none while no maker is installed.
  static std::shared_ptr<CardInputRow> initWithTopOff(double y);
};

}  // namespace qf::session
