#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf::uikit {
class View;
class AlertController;
}  // namespace qf::uikit

namespace qf::uikit::driver {

// The outcome of a driver action: ok, or a message that says what was
// looked for and what is on screen instead.
struct DriverResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
  static DriverResult success() { return {}; }
  static DriverResult failure(std::string message) { return {false, std::move(message)}; }
};

// Reads and acts on the screen as a person would: it sees only visible
// views (not hidden, alpha above 0, inside their window and inside every
// clipping ancestor), in the visible windows from the lowest level up, and
// acts through touches and the keyboard. Every query lays the windows out
// first. Nothing here runs the main loop: the caller advances the clock.
//
// Screen dump (one line per visible view, two blanks of indent per depth,
// windows lowest level first):
//   <ClassName> [#tag] (x,y,w,h)[ id="accessibility id"][ what it shows]
// with the frame in the superview's coordinates (numbers with up to two
// decimals) and what it shows:
//   Label       text="..."
//   Button      title="..."[ image="name"][ disabled][ selected]
//   TextField   text="..."[ placeholder="..."][ disabled][ focused]
//               (a secure field shows one "•" per character)
//   TextView    text="..."[ placeholder="..."][ focused]
//   ImageView   image="name"[ url="..."]
//   Switch      on|off[ disabled]
//   SegmentedControl segments=["a","b"] selected=N
//   PickerView  selected=["row title", ...]
//   PageControl page=N/M
//   TableViewCell [selected][ accessory=disclosure|checkmark]
//   TabBarButton  as Button, plus badge="..."
//   Window      level=N[ key]
//   AlertControllerView alert|actionsheet title="..." message="..." actions=["A","B"(cancel),...]
//   AlertView   alert title="..." message="..." buttons=["A"(cancel),"B",...]
// Texts are in double quotes with \\ \" \n \r \t escaped.
class ScreenDriver {
 public:
  // Visible views in dump order.
  static std::vector<std::shared_ptr<View>> visibleViews();
  // Views showing exactly the text (label text, button title, field
  // placeholder or text, segment title, alert title, message or action).
  static std::vector<std::shared_ptr<View>> findByText(const std::string& text);
  static std::vector<std::shared_ptr<View>> findByAccessibilityId(const std::string& identifier);
  static std::vector<std::shared_ptr<View>> findByClassName(const std::string& className);
  static std::vector<std::shared_ptr<View>> findByTag(int64_t tag);
  // Every text a person can read, in dump order, without repeats.
  static std::vector<std::string> visibleTexts();

  // Taps the front-most view showing the text (an alert's action taps that
  // action, a segment its segment).
  static DriverResult tap(const std::string& text);
  static DriverResult tapView(const std::shared_ptr<View>& view);
  // Types into the first responder one character at a time through its
  // should-change hook (a refused character is skipped); "\n" in a text
  // field is the return key.
  static DriverResult type(const std::string& text);
  // Taps the action of that title on the front-most alert or action sheet.
  static DriverResult tapAlertButton(const std::string& title);
  static std::shared_ptr<AlertController> frontAlert();
  // Goes back one page on the front-most navigation stack: through the
  // page's own left bar button when it has one, else the bar's back button,
  // else a pop.
  static DriverResult back();

  static std::string dump();
};

}  // namespace qf::uikit::driver
