#pragma once

namespace qf::uikit {
class ViewController;
}

namespace qf::shell {

// Flags any page may carry. A plain controller reads NO until a flag is set;
// a base page keeps its own flags, and these read and write those.
//   privateMark: the page shows account data, so the gate locks it again
//                after a long absence;
//   navHiden:    the page draws its own top bar instead of the navigation bar;
//   statusLight: the page wants the light status-bar style.
bool privateMark(const uikit::ViewController& page);
void setPrivateMark(uikit::ViewController& page, bool mark);
bool navHiden(const uikit::ViewController& page);
void setNavHiden(uikit::ViewController& page, bool hidden);
bool statusLight(const uikit::ViewController& page);
void setStatusLight(uikit::ViewController& page, bool light);

}  // namespace qf::shell
