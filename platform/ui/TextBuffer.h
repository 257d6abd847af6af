#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace qf::uikit {

// The text and selection of an editable view, with the two edits a keyboard
// makes. Offsets are UTF-16 units and never split a surrogate pair.
class TextBuffer {
 public:
  const std::string& text() const { return text_; }
  size_t length() const { return length_; }
  // Sets the text and puts the caret at its end.
  void setText(const std::string& text);
  TextRange selection() const { return selection_; }
  // Clamped to the text.
  void setSelection(TextRange range);

  // The range a typed text replaces: the selection.
  TextRange insertionRange() const { return selection_; }
  // The range a backspace removes: the selection, else the character before
  // the caret (both units of a pair); empty at the start of the text.
  TextRange deletionRange() const;
  // Replaces the range and leaves an empty selection after the new text.
  void replace(TextRange range, const std::string& replacement);

 private:
  TextRange clamp(TextRange r) const;
  std::string text_;
  size_t length_ = 0;
  TextRange selection_;
};

}  // namespace qf::uikit
