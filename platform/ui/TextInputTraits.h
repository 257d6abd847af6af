/*
 * Plain values by which a text input names the keyboard and return key it wants; they carry no
 * behaviour.
 */
#pragma once

namespace qf::uikit {

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                          EmailAddress, DecimalPad, Twitter, WebSearch };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };

}  // namespace qf::uikit
