/*
 * Starts the runtime inside a fresh temporary folder on the first fuzzSandbox() call and hands
 * back the same root on later ones, so every input of one process shares that folder and the
 * runtime's state.
 */
#include "fuzz/support/FuzzSandbox.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/runtime/Runtime.h"

namespace qf::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path makeSandbox() {
  // $TMPDIR when set: libFuzzer ends a timed run without running exit
  // handlers, so scripts/fuzz gives each target a folder it removes itself.
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "qorfinity-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's inside pattern itself, so from here on pattern holds the name of the
  // folder that was made.
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

}  // namespace

const fs::path& fuzzSandbox() {
  static const fs::path root = [] {
    fs::path made = makeSandbox();
    platform::Runtime::StartOptions options;
    options.sandboxRoot = made;
    options.resourcesRoot = fs::path(QORFINITY_SOURCE_DIR) / "resources";
    options.mainLoop = platform::RunLoop::Mode::Virtual;
    platform::Runtime::start(options);
    platform::Runtime::setReportSink([](const platform::Runtime::Report&) {});
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fuzzSandbox(), ec);
    });
    return made;
  }();
  return root;
}

// Truncating on open matters because targets reuse one file name: a short input must not keep the
// tail of a longer one before it.
void writeFile(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qf::fuzz
