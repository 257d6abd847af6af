/*
 * Finds a navigation bar title by reading the screen driver's text dump line by line. It rebuilds
 * the chain of enclosing elements from the indentation and returns the frame of the first matching
 * label, or nothing.
 */
#include "tests/support/ui/TitleFrameOnBar.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/ui/driver/ScreenDriver.h"

namespace qf::uikit {

std::optional<Rect> titleFrameOnBar(const std::string& text) {
  std::istringstream lines(driver::ScreenDriver::dump());
  const std::string shown = "text=\"" + text + "\"";
  std::vector<std::string> classes;  // the open line at each depth
  for (std::string line; std::getline(lines, line);) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    // Two spaces make one level: an indent of 4 is depth 2.
    const size_t depth = indent / 2;
    const size_t close = line.find('>', indent);
    if (line[indent] != '<' || close == std::string::npos) continue;
    const std::string cls = line.substr(indent + 1, close - indent - 1);
    // Cutting back to `depth` drops earlier siblings and their children, so after the push
    // `classes[depth - 1]` is the parent of this line.
    classes.resize(depth);
    classes.push_back(cls);
    // Only a direct child of the bar counts; a label nested deeper is passed over.
    if (cls != "Label" || depth == 0 || classes[depth - 1] != "NavigationBar") continue;
    const size_t open = line.find('(');
    if (line.find(shown) == std::string::npos || open == std::string::npos) continue;
    Rect frame;
    // Unless all four numbers are read, the search goes on with the next line.
    if (std::sscanf(line.c_str() + open, "(%lf,%lf,%lf,%lf)", &frame.origin.x, &frame.origin.y,
                    &frame.size.width, &frame.size.height) == 4)
      return frame;
  }
  return std::nullopt;
}

}  // namespace qf::uikit
