// The launcher's settings file, as loading reads it.

#include <cstddef>
#include <cstdint>
#include <variant>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/settings/AppSettings.h"

using qf::platform::AppSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = qf::fuzz::fuzzSandbox();
  const auto file = root / "settings.json";
  qf::fuzz::writeFile(file, qf::fuzz::textOf(data, size));
  for (bool developerTools : {false, true}) {
    auto result = AppSettings::fromFile(file, developerTools);
    // Loaded settings are printed (secrets hidden) by the launcher's dump.
    if (auto* settings = std::get_if<AppSettings>(&result)) (void)settings->toJson().dump();
  }
  return 0;
}
