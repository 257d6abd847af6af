#include "web/ZQRTestHTMLVC.h"

#include <filesystem>

#include "platform/net/PercentEncoding.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"

namespace qf::web {
namespace {

[[maybe_unused]] const bool registeredZQRTestHTMLVC =
    platform::ClassRegistry::shared().registerType<ZQRTestHTMLVC, uikit::ViewController>("ZQRTestHTMLVC",
                                                                                         "ZQRWebViewController");

}  // namespace

ZQRTestHTMLVC::ZQRTestHTMLVC() : ZQRWebViewController(testPageUrl(), "调试html5") {}

std::string ZQRTestHTMLVC::testPageUrl() {
  auto path = platform::Bundle::main().resourcePath("Attachments/index", "html");
  if (!path) return {};
  return "file://" + platform::percentEncode(std::filesystem::absolute(*path).string(), "-._~/");
}

}  // namespace qf::web
