/*
 * Parses a property list of help texts into a dictionary and keeps one copy for the process.
 * loadHelpInfoDic answers from the stored copy first; otherwise it finds the bundle file, and
 * readHelpFile takes it through readRoot and readItem before the result is stored. One malformed
 * entry at either level rejects the whole file, so callers get a complete dictionary or nothing.
 */
#include "shell/pages/HelpInfoStore.h"

#include <utility>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/PlistFile.h"

namespace qf::shell {
namespace {

// <dict><key>title</key><string>…</string><key>content</key><string>…</string></dict>
std::optional<HelpItem> readItem(const platform::PlistValue& dict) {
  if (dict.kind != platform::PlistValue::Kind::kDict) return std::nullopt;
  HelpItem item;
  for (const auto& [key, value] : dict.entries) {
    // A non-string value under any key rejects the item. Other string keys are ignored, and a
    // missing title or content stays empty.
    if (!value.isString()) return std::nullopt;
    if (key == "title")
      item.title = value.text;
    else if (key == "content")
      item.content = value.text;
  }
  return item;
}

std::optional<HelpInfoDic> readRoot(const platform::PlistValue& root) {
  if (root.kind != platform::PlistValue::Kind::kDict) return std::nullopt;
  HelpInfoDic out;
  for (const auto& [key, value] : root.entries) {
    if (value.kind != platform::PlistValue::Kind::kArray) return std::nullopt;
    std::vector<HelpItem> items;
    for (const auto& entry : value.items) {
      auto item = readItem(entry);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    out[key] = std::move(items);
  }
  return out;
}

}  // namespace

HelpInfoStore& HelpInfoStore::shared() {
  static HelpInfoStore store;
  return store;
}

std::optional<HelpInfoDic> HelpInfoStore::helpInfoDic() const {
  std::lock_guard lock(mutex_);
  return dic_;
}

void HelpInfoStore::setHelpInfoDic(std::optional<HelpInfoDic> dic) {
  std::lock_guard lock(mutex_);
  dic_ = std::move(dic);
}

// Takes no lock itself: helpInfoDic and setHelpInfoDic each lock the non-recursive mutex_, so
// holding it here would deadlock.
std::optional<HelpInfoDic> HelpInfoStore::loadHelpInfoDic() {
  if (auto stored = helpInfoDic()) return stored;
  auto path = platform::Bundle::main().resourcePath(kResource, "plist");
  if (!path) return std::nullopt;
  auto read = readHelpFile(*path);
  if (read) setHelpInfoDic(read);
  return read;
}

std::optional<HelpInfoDic> HelpInfoStore::readHelpFile(const std::filesystem::path& path) {
  auto plist = platform::PlistFile::read(path, kMaxFileBytes);
  if (!plist) return std::nullopt;
  return readRoot(*plist);
}

}  // namespace qf::shell
