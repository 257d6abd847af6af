#include "platform/runtime/BoundedJson.h"

#include <set>
#include <utility>
#include <vector>

#include "platform/runtime/PrintableText.h"

namespace qf::platform {

namespace {

std::string lineAndColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool BoundedJson::nestedTooDeeply(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool BoundedJson::valueNestedTooDeeply(const nlohmann::json& value, int maxDepth) {
  if (!value.is_structured()) return false;
  // Each entry is a container and its depth; leaves never enter.
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [container, depth] = pending.back();
    pending.pop_back();
    if (depth > maxDepth) return true;
    for (const auto& child : *container) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

std::optional<nlohmann::json> BoundedJson::parse(std::string_view text, const Options& options, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<nlohmann::json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (error) error->clear();
  if (text.size() > options.maxBytes) {
    return fail("is larger than the limit of " + std::to_string(options.maxBytes) + " bytes");
  }
  if (nestedTooDeeply(text)) return fail("is nested deeper than " + std::to_string(kMaxDepth) + " levels");

  std::vector<std::set<std::string>> openObjects;
  std::optional<std::string> duplicate;
  std::string lastKey;  // names the value a number overflow was found in
  nlohmann::json::parser_callback_t callback = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (event == E::object_start) {
      openObjects.emplace_back();
    } else if (event == E::object_end) {
      if (!openObjects.empty()) openObjects.pop_back();
    } else if (event == E::key && parsed.is_string()) {
      lastKey = parsed.get<std::string>();
      if (options.refuseDuplicateKeys && !openObjects.empty() && !openObjects.back().insert(lastKey).second &&
          !duplicate) {
        duplicate = lastKey;
      }
    }
    return true;
  };
  try {
    // The parser with a callback is much slower, so it runs only
    // when keys must be checked, or named after a failure.
    if (!options.refuseDuplicateKeys) {
      try {
        return nlohmann::json::parse(text.begin(), text.end());
      } catch (const nlohmann::json::out_of_range&) {
        // The same text fails at the same place again, this time with its key.
        return nlohmann::json::parse(text.begin(), text.end(), callback);
      }
    }
    auto value = nlohmann::json::parse(text.begin(), text.end(), callback);
    if (duplicate) return fail("names the key \"" + printableText(*duplicate) + "\" twice");
    return value;
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes the text around the fault, which may
    // be a secret; the position is enough to find it.
    return fail("is not valid JSON (" + lineAndColumn(text, e.byte) + ")");
  } catch (const nlohmann::json::out_of_range&) {
    if (lastKey.empty()) return fail("holds a number too large to read");
    return fail("holds a number too large to read in \"" + printableText(lastKey) + "\"");
  } catch (const std::exception&) {
    return fail("is not valid JSON");
  }
}

}  // namespace qf::platform
