#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace qf::uikit {
class View;
class AlertController;
class PickerView;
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
// clipping ancestor, not wholly under the opaque views of higher windows
// nor under those of their own window drawn after them, taken together;
// opaque: a colour or a picture without transparency that fills the view,
// or a bar's own background unless it is translucent and its picture is not),
// in the visible windows from the lowest level up, and acts only where a finger or
// the keyboard could. Every query first runs the layout pass (which does
// nothing when no view is marked). Nothing else here runs the main loop:
// the caller advances the clock.
//
// A tap works only when the touch lands on the target or on a view inside
// it that takes the touch. It is refused, naming the reason, when the
// target (or a view holding it) is hidden or fainter than alpha 0.01, the
// target is a disabled control or has a zero-size frame, its point lies
// outside a view holding it (scrolled or clipped away, or sticking out of a
// view that does not clip), or a view holding a target that takes touches
// has userInteractionEnabled NO. A text that takes no touch itself (a
// label) works a control over it only when that control holds it or its
// parent laid the control over it as a tap area; a view holding it only if
// something on the way up answers the touch (a list selecting the row, a
// recogniser, a view that acts on the touch while passing it on). Anything
// else over the point covers the target; a touch nobody answers is
// "nothing at (x, y) takes the touch for <target>".
//
// Screen dump (one line per visible view, two blanks of indent per depth,
// windows lowest level first):
//   <ClassName> [#tag] (x,y,w,h)[ id="accessibility id"][ what it shows]
// with the frame in the superview's coordinates (numbers with up to two
// decimals) and what it shows:
//   Label       text="..."[ links=["a","b"]]  (the attributed text, and
//               the texts of its link spans, each also found and tapped
//               on its own)
//   Button      title="..."[ image="name"][ disabled][ selected][ backgroundImage="name"]
//   TextField   text="..."[ placeholder="..."][ disabled][ focused]
//               (a secure field shows one "•" per character; its side
//               views shown are its subviews)
//   TextView    text="..."[ placeholder="..."][ focused]
//   ImageView   image="name"[ url="..."]
//   Switch      on|off[ disabled]
//   SegmentedControl segments=["a","b"] selected=N
//   PickerView  selected=["row title", ...] rows=[["above","in the band"(selected),"below"],...]
//               (per wheel the rows whose middles lie inside the picker;
//               each is also found and tapped on its own)
//   PageControl page=N/M
//   TableViewCell [selected][ accessory=disclosure|checkmark]
//   TabBarButton  as Button, plus badge="..."
//   Window      level=N[ key]
//   AlertControllerView alert|actionsheet title="..." message="..." actions=["A","B"(cancel),...]
//   AlertView   alert title="..." message="..." buttons=["A"(cancel),"B",...]
//   ActionSheet actionsheet title="..." buttons=["A"(destructive),"B","C"(cancel)]
//   WKWebView, WebView url="..."[ loading][ text="..."] (the body's text,
//               a line for each block)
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
  // action, a segment its segment, a link in a text that link, each where
  // the view shows it).
  static DriverResult tap(const std::string& text);
  static DriverResult tapView(const std::shared_ptr<View>& view);
  // One finger from `from` to `to` (in the view's coordinates) in `steps`
  // even moves, then lifted. It must land on the view, as a tap's must (the
  // same refusals); where it goes from there is the finger's own. A wheel
  // turns by the rows the finger moves it, settling on the row under the
  // band.
  static DriverResult drag(const std::shared_ptr<View>& view, Point from, Point to, int steps = 5);
  // A drag on the wheel's column from the band, `rows` row heights up
  // (later rows into the band; earlier ones when negative).
  static DriverResult turnWheel(const std::shared_ptr<PickerView>& picker, int component, int rows);
  // Two fingers on the view (at the two points of its coordinates; by
  // default 50 points left and right of its centre) move apart or together
  // in `steps` even moves until their distance is `scale` times what it
  // was, then lift. The pinch goes to the enabled pinch recognisers of the
  // view the first finger lands on and of the views holding it that the
  // second finger lands in too; it fails, naming why, when the view is out
  // of a finger's reach or no pinch recogniser takes it.
  static DriverResult pinch(const std::shared_ptr<View>& view, double scale,
                            std::optional<std::pair<Point, Point>> fingers = std::nullopt, int steps = 5);
  // Types into the first responder one character at a time through its
  // should-change hook (a refused character is skipped); "\n" in a text
  // field is the return key. An input whose own keypad replaces the
  // keyboard is refused: its keys are tapped instead; so is a field
  // disabled (a text view made uneditable) after it took the focus.
  static DriverResult type(const std::string& text);
  // The keyboard's delete key on the input that has the keyboard, through
  // the same hook as typing; refused where type() is.
  static DriverResult backspace();
  // Taps the action of that title on the front-most alert or action sheet
  // (the older AlertView and ActionSheet too), through the same hit test as
  // tap(): a window over the alert takes the touch instead.
  static DriverResult tapAlertButton(const std::string& title);
  static std::shared_ptr<AlertController> frontAlert();
  // Goes back one page on the front-most navigation stack, as a person
  // would: through the page's own left bar button when one is on screen,
  // else the bar's back button, else the back swipe where it is enabled;
  // fails when the page offers none of them.
  static DriverResult back();

  static std::string dump();
};

}  // namespace qf::uikit::driver
